#include "PrintRoutines.h"

#include "CommonDialog.h"
#include "Desktop.h"
#include "PrinterDevice.h"
#include "RuntimeError.h"

#include <QPrinter>

PrintOutcome PrintProposal(const Proposal& proposal, CommonDialog& dialog,
                           const std::optional<QString>& copyLabel) {
    try {
        ChoosePrinter(dialog);
        SetupPrinterPage();
        // The printer's queue and a file printed from the dialog carry the proposal's title.
        Printer().dialogPrinter().setDocName(proposal.title());
        DrawProposalPage(proposal, copyLabel);
        Printer().EndDoc();
        return PrintOutcome::Printed;
    } catch (const RuntimeError& failure) {
        // Nothing of a failed job reaches the printer.
        Printer().KillDoc();
        if (failure.number() == RuntimeError::CancelSelected)
            return PrintOutcome::Cancelled;
        MsgBox(QStringLiteral("A failure occurred while printing"),
               QStringLiteral("Printer Failure"));
        return PrintOutcome::Failed;
    }
}

void DrawProposalPage(const Proposal& proposal, const std::optional<QString>& copyLabel) {
    PrintPageHeader(proposal);
    PrintProposalBody(proposal);
    PrintAcceptanceBlock(copyLabel);
}

void ChoosePrinter(CommonDialog& dialog) {
    dialog.CancelError = true;
    dialog.Flags =
        CommonDialog::PD_HIDEPRINTTOFILE | CommonDialog::PD_COLLATE | CommonDialog::PD_NOPAGENUMS;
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
