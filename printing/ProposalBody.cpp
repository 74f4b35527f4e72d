#include "PrintRoutines.h"

#include "AppFiles.h"
#include "BusinessProfile.h"
#include "FileTable.h"
#include "Integers.h"
#include "Label.h"
#include "OptionButton.h"
#include "PrinterDevice.h"
#include "TextBox.h"
#include "proposal/frmCreateProposal.h"

#include <QComboBox>

namespace {

const QString TermsParagraph = QStringLiteral(
    "Any alteration or deviation from above specifications "
    "involving extra costs, will be executed only upon "
    "written orders, and will become an extra charge "
    "over and above the Proposed Price. "
    "All agreements contingent upon strikes, accidents or "
    "delays beyond our control. Owner to carry fire, tornado "
    "and other necessary insurance upon above work. "
    "Workmen's Compensation and Public Liability Insurance "
    "on above work to be provided by:");

void printBody() {
    PrinterDevice& printer = Printer();
    printer.setCurrentY(4176);
    OpenAppFileForInput(QStringLiteral("\\ProposalTemp.txt"));
    while (!FileTable::Eof(FileNum))
        PrintWrapped(FullLineLeft, toInteger16(printer.CurrentY()), FullLineWidth,
                     FileTable::LineInput(FileNum));
    FileTable::CloseAll();
}

// The right column: X 5904 to 10564, inside frame 3. Lines that hold what the user typed
// wrap like the terms, so that a long business name or day count stays in the frame.
constexpr int16_t ColumnLeft = 5904;
constexpr int16_t ColumnWidth = 4680;

void printColumnParagraph(const QString& text) {
    PrintWrapped(ColumnLeft, toInteger16(Printer().CurrentY()), ColumnWidth, text);
}

void printSubmitterColumn() {
    PrinterDevice& printer = Printer();
    MoveToInches(4.1f, 6);
    printColumnParagraph(QStringLiteral("Submitted by ") + BusinessName);
    printer.Print();
    MoveToInches(4.1f, 0);
    printer.Print({QStringLiteral("Represented by ") + QString(30, u'_')});
    printColumnParagraph(QStringLiteral("Proposal may be withdrawn if not accepted in ") +
                         frmCreateProposal.cboDays->currentText() + QStringLiteral(" Days"));
    printColumnParagraph(TermsParagraph);
    printColumnParagraph(BusinessName);
}

void printPaymentTable() {
    PrinterDevice& printer = Printer();
    const FrmCreateProposal& form = frmCreateProposal;
    SetPrinterFont(0, true, true);
    MoveToInches(0.85f, 0);
    printer.Print({QStringLiteral("Payment Due Date")}, false);
    printer.setCurrentX(5040 - printer.TextWidth(QStringLiteral("Amount")));
    printer.Print({QStringLiteral("Amount")});
    SetPrinterFont(0, false, false);
    printer.Print();
    const int count = form.NumberOfPayments();
    for (int i = 0; i < count; ++i) {
        const QString date = form.lblPaymentDate[i]->Caption();
        const QString amount = form.txtPayment[i]->text();
        printer.setCurrentX(2160 - printer.TextWidth(date));
        printer.Print({date}, false);
        printer.setCurrentX(5040 - printer.TextWidth(amount));
        printer.Print({amount});
    }
}

void printPriceColumn() {
    PrinterDevice& printer = Printer();
    const FrmCreateProposal& form = frmCreateProposal;
    printer.setForeColor(PageColours::PureBlue);
    printer.setFontSize(12);
    MoveToInches(0.85f, 6);
    printer.Print({QStringLiteral("Proposed Price: ") + form.txtAmount->text()});
    printer.setFontSize(8);
    MoveToInches(0.85f, 0);
    printer.Print({QStringLiteral("With Payments to be made as follows:")});
    MoveToInches(0.85f, 0);
    const auto payment = [&](const QString& kind, int slot) {
        printer.Print({kind, form.txtPayment[slot]->text(), QStringLiteral(" on or before "),
                       form.lblPaymentDate[slot]->Caption()});
    };
    if (form.optDown->Value()) {
        payment(QStringLiteral("Down Payment of "), 0);
        MoveToInches(0.85f, 0);
        payment(QStringLiteral("Final Payment of "), 1);
    }
    if (form.optInFull->Value())
        payment(QStringLiteral("Final Payment of "), 0);
    if (form.optPayments->Value())
        printPaymentTable();
}

} // namespace

void PrintProposalBody() {
    printBody();
    printSubmitterColumn();
    printPriceColumn();
}
