/*
 * Prints the foot of the proposal page: a centred heading, the acceptance paragraph, lines for
 * signatures and date, and the copy's label. It works on the shared printer device and sets the
 * font before it measures text, since the centring depends on it.
 */
#include "PrintRoutines.h"

#include "PrinterDevice.h"
#include "RuntimeError.h"

namespace {

const QString AcceptanceParagraph = QStringLiteral(
    "The above prices, specifications and conditions are satisfactory and are hereby accepted. "
    "You are authorized to do the work as specified. "
    "Payment will be made as outlined above");

// The label of each page number: the fourth and fifth copies are both file copies.
QString copyLabelOfPage(int page) {
    if (page < 1 || page > 5)
        throw RuntimeError(RuntimeError::SubscriptOutOfRange);
    // Page 1 gives index 0; page 5 is brought down to 4 and gives index 3, "File Copy".
    return CopyLabels().value(qMin(page, 4) - 1);
}

} // namespace

QStringList CopyLabels() {
    return {QStringLiteral("Original"), QStringLiteral("Duplicate"), QStringLiteral("Triplicate"),
            QStringLiteral("File Copy")};
}

void PrintAcceptanceBlock(const std::optional<QString>& copyLabel) {
    PrinterDevice& printer = Printer();
    const QString signature = QStringLiteral("Signature") + QString(30, u'_');
    SetPrinterFont(10, true, false);
    printer.setForeColor(PageColours::PureBlue);
    printer.setCurrentY(11952);
    printer.setCurrentX(
        (printer.ScaleWidth() - printer.TextWidth(QStringLiteral("Acceptance of Proposal"))) / 2);
    printer.Print({QStringLiteral("Acceptance of Proposal")});
    PrintWrapped(FullLineLeft, 12240, FullLineWidth, AcceptanceParagraph);
    printer.Print();
    MoveToInches(3.5f, 0);
    printer.Print({signature});
    MoveToInches(1, 0);
    printer.Print({QStringLiteral("Date") + QString(15, u'_')}, false);
    MoveToInches(3.5f, 0);
    printer.Print({signature});

    // One line's height above the sheet's foot, so that the label still fits.
    printer.setCurrentY(printer.ScaleHeight() - printer.TextHeight(QStringLiteral("ABC")));
    // A given label skips the page check; without one, a sixth page throws here, after the block
    // is drawn, and PrintProposalOn drops the job.
    const QString label = copyLabel ? *copyLabel : copyLabelOfPage(printer.Page());
    printer.setCurrentX(printer.ScaleWidth() / 2 - printer.TextWidth(label) / 2);
    printer.Print({label});
}
