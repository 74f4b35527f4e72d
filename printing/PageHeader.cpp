#include "PrintRoutines.h"

#include "PrinterDevice.h"

void PrintPageHeader(const Proposal& proposal) {
    Printer().setPrintQuality(Printer().Page() < 2 ? PrinterDevice::HighQuality
                                                   : PrinterDevice::MediumQuality);
    DrawPageBoxes();
    PrintTitleAndDate(proposal.dateText(proposal.date),
                      proposal.number > 0 ? proposal.numberText() : QString());
    PrintCustomerBlock(proposal.customer);
}

void DrawPageBoxes() {
    PrinterDevice& printer = Printer();
    printer.setDrawWidth(2);
    printer.Line(1080, 2160, 5400, 3600, PageColours::DarkYellow);
    printer.Line(5760, 2160, 10800, 3600, PageColours::DarkYellow);
    printer.Line(1080, 3960, 10800, 11520, PageColours::DarkYellow);
    printer.Line(8640, 720, 10800, 1800, PageColours::DarkBlue);
    printer.Line(1080, 11880, 10800, 13680, PageColours::DarkBlue);
    printer.setDrawWidth(1);
}

void PrintTitleAndDate(const QString& date, const QString& number) {
    PrinterDevice& printer = Printer();
    printer.setForeColor(PageColours::PureBlue);
    SetPrinterFont(14, true, true);
    printer.setCurrentX((printer.ScaleWidth() - printer.TextWidth(QStringLiteral("Proposal"))) / 2);
    printer.setCurrentY(720);
    printer.Print({QStringLiteral("Proposal")});
    SetPrinterFont(8, false, false);
    MoveToInches(6.1f, 0);
    const QString dateLine = QStringLiteral("Date: ") + date;
    const double dateRight = printer.CurrentX() + printer.TextWidth(dateLine);
    printer.Print({dateLine});
    // The book's number, for a customer who calls, under the date and ending with it.
    if (!number.isEmpty()) {
        const QString numberLine = QStringLiteral("No. %1").arg(number);
        printer.setCurrentX(dateRight - printer.TextWidth(numberLine));
        printer.Print({numberLine});
    }
}

namespace {

// Frame 1 runs from X 1080 to 5400 and Y 2160 to 3600. Its lines start at X 1440, end 0.1
// inch inside the frame's right edge, and six of them (Y 2304 to 3264) stand above its foot.
constexpr int16_t CustomerLeft = 1440;
constexpr int16_t CustomerWidth = WrapWidth(CustomerLeft, 5400 - 144);
constexpr int CustomerLinesInFrame = 6;

// The block's lines: each field's own lines (a name may be typed over two), each wrapped at
// the frame's width, so that a long name or town stays in the frame; an empty field keeps
// its line. When they come to more than six, blank lines at the end go first, then the
// field with the most lines gives up its last ones and ends visibly cut short, so that
// every field keeps at least its first line.
QStringList customerBlockLines(const CustomerBlock& customer) {
    QList<QStringList> fields;
    qsizetype total = 0;
    for (const QString& field : customer.lines()) {
        QStringList lines;
        for (const QString& paragraph : BodyParagraphs(field))
            lines << WrapToWidth(paragraph, CustomerWidth);
        total += lines.size();
        fields << lines;
    }
    while (total > CustomerLinesInFrame && fields.last().size() == 1 &&
           fields.last().first().isEmpty()) {
        fields.removeLast();
        --total;
    }
    QList<bool> cut(fields.size(), false);
    while (total > CustomerLinesInFrame) {
        qsizetype longest = 0;
        for (qsizetype i = 1; i < fields.size(); ++i) {
            if (fields[i].size() >= fields[longest].size())
                longest = i;
        }
        fields[longest].removeLast();
        cut[longest] = true;
        --total;
    }
    QStringList lines;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (cut[i])
            fields[i].last() = CutShortToWidth(fields[i].last(), CustomerWidth);
        lines << fields[i];
    }
    return lines;
}

} // namespace

void PrintCustomerBlock(const CustomerBlock& customer) {
    PrinterDevice& printer = Printer();
    printer.setForeColor(PageColours::Black);
    SetPrinterFont(8, true, false);
    MoveToInches(1, 1.2f);
    printer.Print({QStringLiteral("Proposal submitted to:")});
    MoveToInches(1, 1.6f);
    for (const QString& line : customerBlockLines(customer)) {
        printer.setCurrentX(CustomerLeft);
        printer.Print({line});
    }
}
