#include "PrintRoutines.h"

#include "DateText.h"
#include "PrinterDevice.h"

void PrintPageHeader(const Proposal& proposal) {
    Printer().setPrintQuality(Printer().Page() < 2 ? -4 : -2);
    DrawPageBoxes();
    PrintTitleAndDate(proposal.date);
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

void PrintTitleAndDate(const QDate& date) {
    PrinterDevice& printer = Printer();
    printer.setForeColor(PageColours::PureBlue);
    SetPrinterFont(14, true, true);
    printer.setCurrentX((printer.ScaleWidth() - printer.TextWidth(QStringLiteral("Proposal"))) / 2);
    printer.setCurrentY(720);
    printer.Print({QStringLiteral("Proposal")});
    SetPrinterFont(8, false, false);
    MoveToInches(6.1f, 0);
    printer.Print({QStringLiteral("Date: ") + shortDateText(date)});
}

void PrintCustomerBlock(const CustomerBlock& customer) {
    PrinterDevice& printer = Printer();
    printer.setForeColor(PageColours::Black);
    SetPrinterFont(8, true, false);
    MoveToInches(1, 1.2f);
    printer.Print({QStringLiteral("Proposal submitted to:")});
    const QStringList lines = customer.lines();
    MoveToInches(1, 1.6f);
    printer.Print({lines[0]});
    for (int i = 1; i < 4; ++i) {
        MoveToInches(1, 0);
        printer.Print({lines[i]});
    }
}
