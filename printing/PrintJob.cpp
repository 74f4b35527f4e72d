#include "PrintRoutines.h"

#include "CommonDialog.h"
#include "Desktop.h"
#include "PageOutput.h"
#include "PrinterDevice.h"
#include "RuntimeError.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>

PrintOutcome PrintProposal(const Proposal& proposal, CommonDialog& dialog,
                           const std::optional<QString>& copyLabel) {
    try {
        // A page that cannot be made is told as it is, before a printer is chosen for it.
        if (PageCannotBeMadeIsTold(proposal))
            return PrintOutcome::Failed;
        NameTheDocument(proposal, copyLabel);
        ChoosePrinter(dialog);
        PrintProposalOn(Printer().dialogPrinter(), proposal, copyLabel);
        return PrintOutcome::Printed;
    } catch (const RuntimeError& failure) {
        if (failure.number() == RuntimeError::CancelSelected)
            return PrintOutcome::Cancelled;
        MsgBox(QStringLiteral("A failure occurred while printing"),
               QStringLiteral("Printer Failure"));
        return PrintOutcome::Failed;
    }
}

void PrintProposalOn(QPrinter& printer, const Proposal& proposal,
                     const std::optional<QString>& copyLabel) {
    PrinterDevice& device = Printer();
    device.BeginDoc(printer);
    try {
        SetupPrinterPage();
        DrawProposalPage(proposal, copyLabel);
        device.EndDoc();
    } catch (...) {
        // Nothing of a failed job reaches the printer.
        device.KillDoc();
        throw;
    }
}

bool PageCannotBeMadeIsTold(const Proposal& proposal) {
    const QString problem = PageCannotBeMade(proposal);
    if (problem.isEmpty())
        return false;
    // A kept proposal is mended by opening it, which makes a new one of it.
    const QString mend = proposal.number == 0
                             ? QStringLiteral("Shorten the proposal text to print it.")
                             : QStringLiteral("Open proposal %1 (File / Proposals, Open) to "
                                              "shorten it, and print it as a new proposal.")
                                   .arg(proposal.number);
    MsgBox(problem + QStringLiteral(" It cannot be printed.\n\n") + mend,
           QStringLiteral("Proposal Too Long"));
    return true;
}

void DrawProposalPage(const Proposal& proposal, const std::optional<QString>& copyLabel) {
    PrintPageHeader(proposal);
    PrintProposalBody(proposal);
    PrintAcceptanceBlock(copyLabel);
}

// The printer's queue and a file printed from the dialog carry the proposal's title. The
// dialog offers the file of the last job to a file again: in its folder, under this
// proposal's name.
void NameTheDocument(const Proposal& proposal, const std::optional<QString>& copyLabel) {
    QPrinter& printer = Printer().dialogPrinter();
    printer.setDocName(proposal.title());
    const QString lastFile = printer.outputFileName();
    if (!lastFile.isEmpty())
        printer.setOutputFileName(
            QFileInfo(lastFile).dir().filePath(ProposalPdfName(proposal, copyLabel)));
}

void ChoosePrinter(CommonDialog& dialog) {
    dialog.CancelError = true;
    dialog.Flags = CommonDialog::PD_COLLATE | CommonDialog::PD_NOPAGENUMS;
    dialog.ShowPrinter();
    dialog.PrinterDefault = true;
}

void SetupPrinterPage() {
    PrinterDevice& printer = Printer();
    printer.setPaperSize(PrinterDevice::PaperLetter);
    printer.setOrientation(PrinterDevice::Portrait);
    printer.setFontName(QStringLiteral("MS sans Serif"));
    printer.setForeColor(PageColours::Black);
    printer.setColorMode(PrinterDevice::Colour);
    printer.setCopies(1);
}
