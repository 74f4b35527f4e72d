#include "PrintRoutines.h"

#include "Integers.h"
#include "PrinterDevice.h"
#include "RuntimeError.h"

#include <QCoreApplication>
#include <QPrinter>
#include <cmath>

namespace {

const QString TermsParagraph =
    QStringLiteral("Any alteration or deviation from above specifications "
                   "involving extra costs, will be executed only upon "
                   "written orders, and will become an extra charge "
                   "over and above the Proposed Price. "
                   "All agreements contingent upon strikes, accidents or "
                   "delays beyond our control. Owner to carry fire, tornado "
                   "and other necessary insurance upon above work. "
                   "Workmen's Compensation and Public Liability Insurance "
                   "on above work to be provided by:");

// The body runs from near the top of its frame down to where the two columns begin.
constexpr double BodyTop = 4176;
constexpr double ColumnsTop = 8640;
constexpr double AcceptanceTop = 11880; // the acceptance block's frame

void printBody(const QString& body) {
    PrinterDevice& printer = Printer();
    printer.setCurrentY(BodyTop);
    for (const QString& paragraph : BodyParagraphs(body))
        PrintWrapped(FullLineLeft, toInteger16(printer.CurrentY()), FullLineWidth, paragraph);
}

// The right column: X 5904 to 10564, inside frame 3. Lines that hold what the user typed
// wrap like the terms, so that a long business name or day count stays in the frame.
constexpr int16_t ColumnLeft = 5904;
constexpr int16_t ColumnWidth = 4680;

void printColumnParagraph(const QString& text) {
    PrintWrapped(ColumnLeft, toInteger16(Printer().CurrentY()), ColumnWidth, text);
}

void printSubmitterColumn(const Proposal& proposal) {
    const QString& businessName = proposal.business.name;
    PrinterDevice& printer = Printer();
    MoveToInches(4.1f, 6);
    printColumnParagraph(QStringLiteral("Submitted by ") + businessName);
    printer.Print();
    MoveToInches(4.1f, 0);
    printer.Print({QStringLiteral("Represented by ") + QString(30, u'_')});
    printColumnParagraph(QStringLiteral("Proposal may be withdrawn if not accepted in ") +
                         proposal.validityDays + QStringLiteral(" Days"));
    printColumnParagraph(TermsParagraph);
    printColumnParagraph(businessName);
}

void printPaymentTable(const Proposal& proposal) {
    PrinterDevice& printer = Printer();
    SetPrinterFont(0, true, true);
    MoveToInches(0.85f, 0);
    printer.Print({QStringLiteral("Payment Due Date")}, false);
    printer.setCurrentX(5040 - printer.TextWidth(QStringLiteral("Amount")));
    printer.Print({QStringLiteral("Amount")});
    SetPrinterFont(0, false, false);
    printer.Print();
    for (const Payment& payment : proposal.payments) {
        const QString date = proposal.dateText(payment.date);
        const QString amount = proposal.moneyText(payment.amount);
        printer.setCurrentX(2160 - printer.TextWidth(date));
        printer.Print({date}, false);
        printer.setCurrentX(5040 - printer.TextWidth(amount));
        printer.Print({amount});
    }
}

void printPriceColumn(const Proposal& proposal) {
    PrinterDevice& printer = Printer();
    printer.setForeColor(PageColours::PureBlue);
    printer.setFontSize(12);
    MoveToInches(0.85f, 6);
    printer.Print({QStringLiteral("Proposed Price: ") + proposal.moneyText(proposal.price)});
    printer.setFontSize(8);
    MoveToInches(0.85f, 0);
    printer.Print({QStringLiteral("With Payments to be made as follows:")});
    MoveToInches(0.85f, 0);
    const auto payment = [&](const QString& kind, int slot) {
        const Payment shown = proposal.payments.value(slot);
        printer.Print({kind, proposal.moneyText(shown.amount), QStringLiteral(" on or before "),
                       proposal.dateText(shown.date)});
    };
    switch (proposal.plan) {
    case PaymentPlan::DownAndFinal:
        // With its number of payments set to 1 the plan holds one payment, the whole price.
        if (proposal.payments.size() < 2) {
            payment(QStringLiteral("Final Payment of "), 0);
            break;
        }
        payment(QStringLiteral("Down Payment of "), 0);
        MoveToInches(0.85f, 0);
        payment(QStringLiteral("Final Payment of "), 1);
        break;
    case PaymentPlan::InFull:
        payment(QStringLiteral("Final Payment of "), 0);
        break;
    case PaymentPlan::Schedule:
        printPaymentTable(proposal);
        break;
    }
}

} // namespace

void PrintProposalBody(const Proposal& proposal) {
    printBody(proposal.body);
    printSubmitterColumn(proposal);
    printPriceColumn(proposal);
}

QStringList BodyParagraphs(const QString& body) {
    // The body as the working file holds it, ended by one line break that starts no
    // paragraph of its own.
    const QString text = body + QStringLiteral("\r\n");
    QStringList paragraphs;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        paragraphs.append(text.mid(start, end - start));
        if (end < text.size() && text[end] == u'\r')
            ++end;
        if (end < text.size() && text[end] == u'\n')
            ++end;
        start = end;
    }
    return paragraphs;
}

namespace {

// The sheet the body is measured on: one for the run, made at the first measure. Making a
// printer asks the print system for its printers each time, which an import of thousands of
// proposals would pay for each.
QPrinter& measuringSheet() {
    static QPrinter* sheet = nullptr;
    if (!sheet) {
        sheet = new QPrinter(QPrinter::HighResolution);
        sheet->setOutputFormat(QPrinter::PdfFormat);
        qAddPostRoutine([] {
            delete sheet;
            sheet = nullptr;
        });
    }
    return *sheet;
}

} // namespace

BodyOverrun MeasureBodyOverrun(const Proposal& proposal) {
    // The page is laid out as far as the body on a sheet of its own, as a PDF file has it,
    // and dropped: the dialog's printer keeps its choices.
    PrinterDevice& printer = Printer();
    printer.BeginDoc(measuringSheet());
    BodyOverrun overrun;
    try {
        SetupPrinterPage();
        PrintPageHeader(proposal);
        const qsizetype firstLine = printer.texts().size();
        const QStringList paragraphs = BodyParagraphs(proposal.body);
        const double lineHeight = printer.TextHeight(QStringLiteral("Ag"));
        printer.setCurrentY(BodyTop);
        qsizetype printed = 0;
        try {
            for (; printed < paragraphs.size(); ++printed)
                PrintWrapped(FullLineLeft, toInteger16(printer.CurrentY()), FullLineWidth,
                             paragraphs[printed]);
        } catch (const RuntimeError& failure) {
            // Positions past the page's 16-bit range: far off the sheet, where nothing can
            // be printed at all.
            if (failure.number() != RuntimeError::Overflow)
                throw;
            overrun.beyondReach = true;
        }
        double foot = printer.texts().size() > firstLine && lineHeight > 0
                          ? printer.texts().back().y + lineHeight
                          : 0;
        // The lines the printer could not place are counted where they would have gone.
        double y = printer.CurrentY();
        for (qsizetype paragraph = printed; paragraph < paragraphs.size(); ++paragraph) {
            for (const QString& line : WrapToWidth(paragraphs[paragraph], FullLineWidth)) {
                if (!line.trimmed().isEmpty())
                    foot = y + lineHeight;
                y += lineHeight;
            }
        }
        // Half a twip of rounding is no overrun.
        if (lineHeight > 0 && foot > ColumnsTop + 0.5) {
            overrun.lines = int(std::ceil((foot - ColumnsTop - 0.5) / lineHeight));
            overrun.into = foot > printer.ScaleHeight() ? BodyOverrun::Into::OffTheSheet
                           : foot > AcceptanceTop       ? BodyOverrun::Into::AcceptanceBlock
                                                        : BodyOverrun::Into::PriceAndTerms;
        }
    } catch (...) {
        printer.KillDoc();
        throw;
    }
    printer.KillDoc();
    return overrun;
}

QString PageCannotBeMade(const Proposal& proposal) {
    const BodyOverrun overrun = MeasureBodyOverrun(proposal);
    if (!overrun.beyondReach)
        return {};
    return QStringLiteral("The proposal text is %1 lines too long for the page.")
        .arg(overrun.lines);
}

ProposalRules::PageFit MeasurePageFit(const Proposal& proposal) {
    const BodyOverrun overrun = MeasureBodyOverrun(proposal);
    ProposalRules::PageFit fit;
    const QString lines = overrun.lines == 1 ? QStringLiteral("1 line")
                                             : QStringLiteral("%1 lines").arg(overrun.lines);
    if (overrun.beyondReach)
        fit.cannotPrint =
            QStringLiteral("the proposal text is %1 too long for the page, which cannot be made")
                .arg(lines);
    else if (overrun.lines > 0)
        fit.overrun = QStringLiteral("the proposal text is %1 too long for the page: its last "
                                     "lines %2")
                          .arg(lines, overrun.into == BodyOverrun::Into::OffTheSheet
                                          ? QStringLiteral("run off the sheet")
                                      : overrun.into == BodyOverrun::Into::AcceptanceBlock
                                          ? QStringLiteral("print over the acceptance block")
                                          : QStringLiteral("print over the price and the terms"));
    return fit;
}
