/*
 * Prints sample proposals through the real Qt printer into a PDF and reads the file back with the
 * poppler tools to check page size, text positions and frames, or that no file was left. Each test
 * starts with a new fixture and folder; the fixture's desktop plays the user and answers the
 * printer dialog with a PDF path. printToPdf runs one job, and the test then looks at the
 * desktop's recorded messages and the file. Settings put on the dialog printer come before the
 * job, because the job has to override them.
 */
#include "CommonDialog.h"
#include "PdfText.h"
#include "PrintRoutines.h"
#include "PrinterDevice.h"
#include "ProposalSample.h"
#include "TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <memory>

// The page as it leaves the real Qt device in a PDF file. A PDF has no margins, so a
// position of t twips from the page's corner is t / 20 points from it.
namespace {

// Words that follow each other on one line, a space apart, make a phrase.
QList<Word> phrasesOf(const QList<Word>& words) {
    QList<Word> phrases;
    for (const Word& word : words) {
        if (!phrases.isEmpty()) {
            // Only the phrase added last can grow, so the words must come in reading order. It
            // keeps the xMin and yMin of its first word while xMax moves on: a word ending at 100
            // and one starting at 103 join, while a start at 106 opens a new phrase, which keeps
            // table columns apart.
            Word& last = phrases.back();
            const double gap = word.xMin - last.xMax;
            if (std::abs(word.yMin - last.yMin) < 0.5 && gap > 0 && gap < 5) {
                last.text += u' ' + word.text;
                last.xMax = word.xMax;
                continue;
            }
        }
        phrases.append(word);
    }
    return phrases;
}

// The point of a phrase that the layout fixes: start, middle or end. Measured there, the expected
// x does not depend on how wide the font sets the text.
enum class Anchor { Left, Centre, Right };

double anchorX(const Word& phrase, Anchor anchor) {
    switch (anchor) {
    case Anchor::Left:
        return phrase.xMin;
    case Anchor::Centre:
        return (phrase.xMin + phrase.xMax) / 2;
    case Anchor::Right:
        return phrase.xMax;
    }
    return 0;
}

// Builds the failure message from every place where exactly this text stands, so a phrase that is
// a few points off can be told from one that is absent.
QString describe(const QList<Word>& phrases, const QString& text) {
    QStringList found;
    for (const Word& phrase : phrases)
        if (phrase.text == text)
            found << QStringLiteral("(%1..%2, %3)")
                         .arg(phrase.xMin)
                         .arg(phrase.xMax)
                         .arg(phrase.yMin);
    // The arg call with two strings fills both markers in one pass, so a percent sign in the text
    // is not taken for a marker.
    return QStringLiteral("\"%1\" found at %2")
        .arg(text, found.isEmpty() ? QStringLiteral("nowhere") : found.join(", "));
}

} // namespace

// Lets the data columns carry the type; the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Anchor)

class PdfOutputTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void onePortraitLetterPage_data();
    void onePortraitLetterPage();
    void phrasesWhereTheLayoutPutsThem_data();
    void phrasesWhereTheLayoutPutsThem();
    void noFileWithoutAFinishedPage_data();
    void noFileWithoutAFinishedPage();
    void printerWithoutBorderGivesTheWholeSheet_data();
    void printerWithoutBorderGivesTheWholeSheet();
    void noWordCrossesItsFrame();
    void pageRangeOfTheDialogIsIgnored();

private:
    void printToPdf(const ProposalSample& sample);

    std::unique_ptr<ProgramFixture> fixture;
    std::unique_ptr<QTemporaryDir> outputFolder;
    QString pdfPath;
};

// A skip in initTestCase makes Qt Test leave out all tests of the class, also the page set-up test
// that reads no PDF.
void PdfOutputTest::initTestCase() {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        QSKIP("poppler-utils (pdftotext, pdfinfo) is not installed");
}

void PdfOutputTest::init() {
    fixture = std::make_unique<ProgramFixture>();
    outputFolder = std::make_unique<QTemporaryDir>();
    pdfPath = outputFolder->filePath(QStringLiteral("proposal.pdf"));
    fixture->desktop.printerAnswer = RecordingDesktop::PrinterAnswer::PrintToPdf;
    fixture->desktop.pdfPath = pdfPath;
}

// The fixture goes first, because its desktop still names a file in the folder.
void PdfOutputTest::cleanup() {
    fixture.reset();
    outputFolder.reset();
}

// The job's outcome is dropped here: the tests judge it by the desktop's messages and the file.
// Each job gets a new CommonDialog, so no dialog settings carry over.
void PdfOutputTest::printToPdf(const ProposalSample& sample) {
    CommonDialog dialog;
    PrintProposal(proposalOf(sample), dialog);
}

void PdfOutputTest::onePortraitLetterPage_data() {
    QTest::addColumn<Plan>("plan");
    QTest::newRow("down payment") << Plan::Down;
    QTest::newRow("in full") << Plan::InFull;
    QTest::newRow("multiple payments") << Plan::Multiple;
}

void PdfOutputTest::onePortraitLetterPage() {
    QFETCH(Plan, plan);
    // What a user might have chosen in the dialog, or an earlier job left on the printer.
    QPrinter& printer = Printer().dialogPrinter();
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setCopyCount(3);

    printToPdf(sampleFor(plan));

    QCOMPARE(fixture->desktop.messages.size(), 0);
    const QString info = runTool(QStringLiteral("pdfinfo"), {pdfPath});
    // The line break after the 1 keeps a count such as 10 from matching.
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info));
    // Letter is 8.5 by 11 inches of 72 points, so 612 by 792. Landscape would read 792 x 612, and
    // the rotation check below rules out a page that is only turned for display.
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+612 x 792 pts"))),
             qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page rot:\\s+0\\n"))),
             qPrintable(info));
}

void PdfOutputTest::phrasesWhereTheLayoutPutsThem_data() {
    // A row's value must have the exact type of its column, so the numbers are written as doubles:
    // 306.0, or 36 + 15.6, which is a double as a whole.
    QTest::addColumn<QString>("text");
    QTest::addColumn<Anchor>("anchor");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("top");

    // Points are twips / 20, to half a point. A phrase's top is its line's top. Lines
    // below the first follow the face's line height: a 14-point line is 15.6 points, a
    // 12-point line 13.4, an 8-point line 8.9 and a 10-point line 11.2.
    QTest::newRow("title centred") << "Proposal" << Anchor::Centre << 306.0 << 36.0;
    // Frame 4 starts at 432 points and its text 7.2 points further in, at 439.2. The date is one
    // 14-point line below the top: 36 + 15.6 = 51.6.
    QTest::newRow("date in frame 4") << "Date: 12/15/2026" << Anchor::Left << 439.2 << 36 + 15.6;
    QTest::newRow("customer heading") << "Proposal submitted to:" << Anchor::Left << 72.0 << 86.4;
    QTest::newRow("customer name") << "Jane Customer" << Anchor::Left << 72.0 << 115.2;
    QTest::newRow("telephone, three lines down")
        << "(217) 555-0100" << Anchor::Left << 72.0 << 115.2 + 3 * 8.9;
    QTest::newRow("body") << "Replace the roof of the garage." << Anchor::Left << 61.2 << 208.8;
    QTest::newRow("submitter") << "Submitted by Ace Roofing Co." << Anchor::Left << 295.2 << 432.0;
    QTest::newRow("price") << "Proposed Price: $1,500.00" << Anchor::Left << 61.2 << 432.0;
    QTest::newRow("table heading")
        << "Payment Due Date" << Anchor::Left << 61.2 << 432 + 13.4 + 8.9;
    QTest::newRow("amount heading right-aligned")
        << "Amount" << Anchor::Right << 252.0 << 432 + 13.4 + 8.9;
    // The table counts down from the price at 432: one 12-point line, then 8-point lines. The
    // first payment lies three of these down, at 432 + 13.4 + 26.7 = 472.1, and the last five
    // down, at 489.9, which leaves one row between them.
    QTest::newRow("first date right-aligned")
        << "12/20/2026" << Anchor::Right << 108.0 << 432 + 13.4 + 3 * 8.9;
    QTest::newRow("last date right-aligned")
        << "2/15/2027" << Anchor::Right << 108.0 << 432 + 13.4 + 5 * 8.9;
    QTest::newRow("amount right-aligned")
        << "$500.00" << Anchor::Right << 252.0 << 432 + 13.4 + 3 * 8.9;
    QTest::newRow("acceptance heading centred")
        << "Acceptance of Proposal" << Anchor::Centre << 306.0 << 597.6;
    QTest::newRow("date line") << "Date_______________" << Anchor::Left << 72.0
                               << 612 + 2 * 11.2 + 2 * 11.2;
    QTest::newRow("copy label at the foot") << "Original" << Anchor::Centre << 306.0 << 792 - 11.2;
}

void PdfOutputTest::phrasesWhereTheLayoutPutsThem() {
    QFETCH(QString, text);
    QFETCH(Anchor, anchor);
    QFETCH(double, x);
    QFETCH(double, top);
    printToPdf(sampleFor(Plan::Multiple));
    QCOMPARE(fixture->desktop.messages.size(), 0);

    const QList<Word> phrases = phrasesOf(wordsOf(pdfPath));
    const bool found = std::any_of(phrases.begin(), phrases.end(), [&](const Word& phrase) {
        return phrase.text == text && std::abs(anchorX(phrase, anchor) - x) < 0.5 &&
               std::abs(phrase.yMin - top) < 0.5;
    });
    QVERIFY2(found, qPrintable(describe(phrases, text)));
}

void PdfOutputTest::noFileWithoutAFinishedPage_data() {
    QTest::addColumn<RecordingDesktop::PrinterAnswer>("answer");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("folderMissing");
    QTest::addColumn<QString>("told"); // the title of the one message; empty for none

    const auto pdf = RecordingDesktop::PrinterAnswer::PrintToPdf;
    QByteArray longBody;
    // Even at 9 twips a line, 4000 lines come to 36000, past the 32767 that a signed 16-bit
    // position can hold.
    for (int i = 0; i < 4000; ++i)
        longBody += "Line\r\n";
    // Made a QByteArray here, because a plain literal would enter the row as a QString and not fit
    // the column.
    const QByteArray body("Body.\r\n");
    QTest::newRow("cancelled") << RecordingDesktop::PrinterAnswer::Cancel << body << false
                               << QString();
    QTest::newRow("body past 16 bits") << pdf << longBody << false << "Proposal Too Long";
    QTest::newRow("file cannot be written") << pdf << body << true << "Printer Failure";
}

void PdfOutputTest::noFileWithoutAFinishedPage() {
    QFETCH(RecordingDesktop::PrinterAnswer, answer);
    QFETCH(QByteArray, body);
    QFETCH(bool, folderMissing);
    QFETCH(QString, told);
    fixture->desktop.printerAnswer = answer;
    // The folder in this path is not created, so the file cannot be written. The path changes on
    // the desktop only, which is why the check at the end reads it from there.
    if (folderMissing)
        fixture->desktop.pdfPath = outputFolder->filePath(QStringLiteral("missing/proposal.pdf"));
    ProposalSample sample = sampleFor(Plan::Multiple);
    sample.body = body;

    printToPdf(sample);

    QCOMPARE(fixture->desktop.messages.size(), told.isEmpty() ? 0 : 1);
    if (!told.isEmpty())
        QCOMPARE(fixture->desktop.messages[0].title, told);
    QVERIFY(!QFile::exists(fixture->desktop.pdfPath));
    QVERIFY(Printer().texts().isEmpty());
}

void PdfOutputTest::printerWithoutBorderGivesTheWholeSheet_data() {
    QTest::addColumn<bool>("fullPage");
    QTest::addColumn<double>("margin");

    // If the margins counted, ten points on each side would leave 592 of the 612 points, a width
    // of 11840 twips, and inch margins 468 points, or 9360.
    QTest::newRow("left by a file job") << true << 0.0;
    QTest::newRow("a new printer's ten points") << false << 10.0;
    QTest::newRow("inch margins set in the dialog") << false << 72.0;
}

// The CUPS queue "PDF" of the cups-pdf driver has no unprintable border, so its printable
// area is the whole sheet, whatever margins were left on the printer. Only the page set-up
// runs: nothing is sent to the queue.
void PdfOutputTest::printerWithoutBorderGivesTheWholeSheet() {
    QFETCH(bool, fullPage);
    QFETCH(double, margin);
    if (!QPrinterInfo::availablePrinterNames().contains(QStringLiteral("PDF")))
        QSKIP("no CUPS queue named PDF");
    QPrinter& printer = Printer().dialogPrinter();
    printer.setOutputFileName(QString());
    printer.setPrinterName(QStringLiteral("PDF"));
    printer.setFullPage(fullPage);
    printer.setPageMargins(QMarginsF(margin, margin, margin, margin), QPageLayout::Point);

    SetupPrinterPage();

    // Letter in twips, 1440 to the inch: 8.5 x 1440 = 12240 and 11 x 1440 = 15840.
    QCOMPARE(Printer().ScaleWidth(), 12240.0);
    QCOMPARE(Printer().ScaleHeight(), 15840.0);
}

// A full page of a long proposal: every word that starts inside a frame ends inside it.
void PdfOutputTest::noWordCrossesItsFrame() {
    ProposalSample sample = sampleFor(Plan::Down);
    sample.businessName = "Ace Roofing, Siding and Gutter Installation Company of Springfield";
    sample.days = "ninety (90) calendar";
    // A name as wide as its 30 characters can make it, and a town with no length limit.
    sample.customer = {QString(30, u'W'), "1234 North Westmoreland Boulevard Apt",
                       "Rancho Santa Margarita de los Californios del Norte, CA 92688-1234",
                       "+1 (949) 555-0100"};
    // The body mixes lines ended by hand with paragraphs that have to be wrapped. The web address
    // has no space to wrap at and is wider than the 486 points between 54 and 540, so it must be
    // broken inside.
    sample.body =
        "We hereby propose to furnish the materials and \r\n"
        "perform the labor necessary for the completion of \r\n"
        "a new roof on the detached garage and the rear porch: tear-off of the existing shingles "
        "down to the deck, replacement of damaged decking at the going rate per sheet, ice and "
        "water shield along the eaves and valleys, synthetic underlayment, drip edge, "
        "architectural shingles in the colour chosen by the owner, ridge vent, new pipe boots "
        "and step flashing where the porch roof meets the wall, and removal of all debris. "
        "Gutters and downspouts are taken down, cleaned, rehung with hidden hangers at two-foot "
        "spacing and sealed at every seam; the north downspout is extended to the dry well. The "
        "fascia boards behind the gutters are inspected and rotten lengths are replaced with "
        "primed pine, painted to match.\r\n"
        "\r\n"
        "Warranty terms: https://www.ace-roofing-siding-and-gutters.example/warranty/"
        "residential-roofing-terms-and-conditions-2026-edition.html?source=printed-proposal&"
        "customer=jane-customer-springfield-illinois\r\n"
        "\r\n"
        "All material is gauranteed to be as specified, and the work to be performed in "
        "accordance with the drawings and specifications submitted for above work and completed "
        "in substantial workmanlike manner\r\n";
    printToPdf(sample);
    QCOMPARE(fixture->desktop.messages.size(), 0);

    // The frames in points (twips / 20).
    const QList<QRectF> frames{
        QRectF(QPointF(54, 108), QPointF(270, 180)), QRectF(QPointF(288, 108), QPointF(540, 180)),
        QRectF(QPointF(54, 198), QPointF(540, 576)), QRectF(QPointF(432, 36), QPointF(540, 90)),
        QRectF(QPointF(54, 594), QPointF(540, 684))};
    const QList<Word> words = wordsOf(pdfPath);
    QVERIFY(words.size() > 300);
    int inFrames = 0;
    for (const Word& word : words) {
        for (const QRectF& frame : frames) {
            // A word belongs to the frame that holds its top left corner. The frames do not
            // overlap, so a word counts at most once, and words outside them, such as the title,
            // are passed over.
            if (!frame.contains(word.xMin, word.yMin))
                continue;
            ++inFrames;
            QVERIFY2(word.xMax <= frame.right() && word.yMax <= frame.bottom(),
                     qPrintable(QStringLiteral("\"%1\" ends at %2, %3 past the frame to %4, %5")
                                    .arg(word.text)
                                    .arg(word.xMax)
                                    .arg(word.yMax)
                                    .arg(frame.right())
                                    .arg(frame.bottom())));
        }
    }
    // Without this count the loop could pass having checked nothing, for example if the page had
    // shifted away from the frames listed above.
    QVERIFY(inFrames > 300);
}

// A page range or page set left on the printer by the dialog would print nothing of a
// one-page document: the job prints it whole.
void PdfOutputTest::pageRangeOfTheDialogIsIgnored() {
    QPrinter& printer = Printer().dialogPrinter();
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(2, 2);

    printToPdf(sampleFor(Plan::Down));

    QCOMPARE(fixture->desktop.messages.size(), 0);
    QCOMPARE(printer.printRange(), QPrinter::AllPages);
    QVERIFY(printer.pageRanges().isEmpty());
    // The dash makes pdftotext write to standard output. The heading stands at 597.6 points, low
    // on the sheet, so finding it shows that the page was drawn at least that far.
    const QString text = runTool(QStringLiteral("pdftotext"), {pdfPath, "-"});
    QVERIFY2(text.contains(QStringLiteral("Acceptance of Proposal")), qPrintable(text));
}

LARKSPAN_TEST_MAIN(PdfOutputTest)
#include "tst_pdf_output.moc"
