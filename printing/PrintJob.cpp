#include "PrintRoutines.h"

#include "CommonDialog.h"
#include "Desktop.h"
#include "FileTable.h"
#include "PrinterDevice.h"
#include "RuntimeError.h"
#include "app/frmStartup.h"

void PrintProposal() {
    try {
        ChoosePrinter();
        SetupPrinterPage();
        PrintPageHeader();
        PrintProposalBody();
        PrintAcceptanceBlock();
        Printer().EndDoc();
    } catch (const RuntimeError& failure) {
        // Nothing of a failed job reaches the printer.
        Printer().KillDoc();
        FileTable::CloseAll();
        if (failure.number() == RuntimeError::CancelSelected)
            return;
        MsgBox(QStringLiteral("A failure occurred while printing"), QStringLiteral("Printer Failure"));
    }
}

void ChoosePrinter() {
    CommonDialog& dialog = frmStartup.dlgHelp();
    dialog.CancelError = true;
    dialog.Flags = CommonDialog::PD_HIDEPRINTTOFILE | CommonDialog::PD_COLLATE | CommonDialog::PD_NOPAGENUMS;
    dialog.ShowPrinter();
    dialog.PrinterDefault = true;
}

void SetupPrinterPage() {
    PrinterDevice& printer = Printer();
    printer.setPaperSize(1);
    printer.setOrientation(1);
    printer.setFontName(QStringLiteral("MS sans Serif"));
    printer.setForeColor(PageColours::Black);
    printer.setColorMode(2);
    printer.setCopies(1);
}
