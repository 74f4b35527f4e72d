/*
 * Prints sample proposals through PrintProposal on a recording device and compares the released
 * page with positions worked out by hand. A test changes a sample or the device, print() gives
 * back the one page, and runsOf or runsWhere joins its text items into runs. The builders at the
 * top give the expected runs of a block, and the predicates pick the same block from the page, so
 * a test can check one part alone. Lists are compared in printing order, so the order of the
 * expected runs counts as well.
 */
#include "CommonDialog.h"
#include "PageRuns.h"
#include "PrintRoutines.h"
#include "ProposalSample.h"
#include "RecordingPrinterDevice.h"
#include "TestSupport.h"

#include <QApplication>
#include <memory>

// The page of a proposal on the recording device, to the twip. A character is
// size * 10 twips wide and a line size * 24 twips high: an 8-point line is 192 twips.
namespace {

using namespace Styles;

const QString Underscores30(30, u'_');

// One paragraph as it wraps at the 58 characters that fit the right column. A line keeps the space
// it broke after: "strikes, ... Owner to " has exactly 58 characters with that space, so dropping
// it would make the comparison fail.
const QStringList TermsLines{
    "Any alteration or deviation from above specifications ",
    "involving extra costs, will be executed only upon written ",
    "orders, and will become an extra charge over and above ",
    "the Proposed Price. All agreements contingent upon ",
    "strikes, accidents or delays beyond our control. Owner to ",
    "carry fire, tornado and other necessary insurance upon ",
    "above work. Workmen's Compensation and Public Liability ",
    "Insurance on above work to be provided by:",
};

// The date is written out although proposalOf takes Today(), so these runs hold only while Today()
// gives 12/15/2026. The title is centred on a sheet 12240 twips wide: 8 characters of 140 make
// 1120, and (12240 - 1120) / 2 is 5560. Its line is 14 * 24 = 336 twips high, which leads from Y
// 720 to the date at 1056.
QList<Run> headerOfSample() {
    return {
        {"Proposal", 5560, 720, Title},
        {"Date: 12/15/2026", 8784, 1056, DateLine},
        {"Proposal submitted to:", 1440, 1728, Black8Bold},
        {"Jane Customer", 1440, 2304, Black8Bold},
        {"12 Elm Street", 1440, 2496, Black8Bold},
        {"Springfield, IL 62701", 1440, 2688, Black8Bold},
        {"(217) 555-0100", 1440, 2880, Black8Bold},
    };
}

// The right column from Y 8640, one 8-point line after another, with a blank line after
// the submitter; each list holds the lines that one paragraph wraps into.
QList<Run> rightColumnOf(const QStringList& submitted, const QStringList& withdrawn,
                         const QStringList& name) {
    QList<Run> runs;
    double y = 8640;
    // An empty line takes its 192 twips but adds no run, since nothing is printed for it. Each
    // wrapped line pushes what follows down by one line. With one line each for submitter and
    // withdrawal, the terms start at 9408 and the closing name stands at 10944.
    const auto add = [&](const QStringList& lines) {
        for (const QString& line : lines) {
            if (!line.isEmpty())
                runs.append({line, 5904, y, Black8Bold});
            y += 192;
        }
    };
    add(submitted);
    y += 192;
    add({"Represented by " + Underscores30});
    add(withdrawn);
    add(TermsLines);
    add(name);
    return runs;
}

// Holds for days and names short enough to stay on one line each. A test with longer ones has to
// give the wrapped lines to rightColumnOf itself.
QList<Run> expectedRightColumn(const QString& days, const QString& businessName) {
    return rightColumnOf({"Submitted by " + businessName},
                         {"Proposal may be withdrawn if not accepted in " + days + " Days"},
                         {businessName});
}

// The price is in 12 points, so its line is 288 twips high and the next text stands at 8928. That
// one is an 8-point line of 192, which is why the payments begin at 9120.
QList<Run> leftColumnHead(const QString& amount) {
    return {
        {"Proposed Price: " + amount, 1224, 8640, Price},
        {"With Payments to be made as follows:", 1224, 8928, Blue8Bold},
    };
}

// Heading and label are centred on 6120, the middle of the sheet: the heading's 22 characters of
// 100 twips start at 6120 - 1100 = 5020, and half a label is 50 twips a character, so "Original"
// starts at 5720. The first paragraph breaks after "You " because its 94 characters measure 9400
// of the 9432 twips available, and "are " would exceed them.
QList<Run> acceptanceBlock(const QString& label = QStringLiteral("Original")) {
    return {
        {"Acceptance of Proposal", 5020, 11952, Acceptance},
        {"The above prices, specifications and conditions are satisfactory and are hereby "
         "accepted. You ",
         1224, 12240, Acceptance},
        {"are authorized to do the work as specified. Payment will be made as outlined above", 1224,
         12480, Acceptance},
        {"Signature" + Underscores30, 5040, 12960, Acceptance},
        {"Date" + QString(15, u'_'), 1440, 13200, Acceptance},
        {"Signature" + Underscores30, 5040, 13200, Acceptance},
        {label, 6120 - label.size() * 50.0, 15600, Acceptance},
    };
}

// 3960 is the top of frame 3, which holds the body. Title, date and customer block lie above it.
bool inHeader(const Run& run) {
    return run.y < 3960;
}
// The left column starts at the same X as the body, so the style has to tell them apart: body
// lines are black, the left column is blue.
bool isBodyLine(const Run& run) {
    return run.x == 1224 && run.style == Black8Bold;
}
// The X bound keeps out a long body, which is black too and can run down past Y 8640 at X 1224.
bool inRightColumn(const Run& run) {
    return run.x >= 5904 && run.y >= 8640 && run.style.color == Black;
}
// Colour separates this column from a long body at the same X, and the lower bound from the
// acceptance block, which is blue as well.
bool inLeftColumn(const Run& run) {
    return run.style.color == PureBlue && run.y >= 8640 && run.y < 11880;
}
// Tests the position alone, so the lines of a very long body would be picked too.
// longBodyMovesNothingElse selects the block by its style for that reason.
bool inAcceptanceBlock(const Run& run) {
    return run.y >= 11880;
}

// Puts corners, colour and line width into one text, so that framesAreOutlinedAtTwoDots can
// compare string lists and a failure shows the box in readable form. The colour is padded to six
// digits: 0x8080 becomes "008080".
QString described(const PrintedBox& box) {
    return QStringLiteral("(%1, %2)-(%3, %4) #%5 width %6")
        .arg(box.x1)
        .arg(box.y1)
        .arg(box.x2)
        .arg(box.y2)
        .arg(box.color, 6, 16, QLatin1Char('0'))
        .arg(box.drawWidth);
}

} // namespace

// Each test function, and each row of its _data function, runs between its own init and cleanup. A
// device setting or a released page therefore does not carry over from one row to the next.
class PageLayoutTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void wholePageOfADownPaymentProposal();
    void framesAreOutlinedAtTwoDots();
    void theNumberStandsUnderTheDate_data();
    void theNumberStandsUnderTheDate();
    void customerBlockStaysInItsFrame_data();
    void customerBlockStaysInItsFrame();
    void bodyParagraphsFromTheWorkingFile_data();
    void bodyParagraphsFromTheWorkingFile();
    void longBodyMovesNothingElse();
    void rightColumn_data();
    void rightColumn();
    void leftColumnForEachPlan_data();
    void leftColumnForEachPlan();
    void copyLabelAndQualityFollowThePage_data();
    void copyLabelAndQualityFollowThePage();
    void centredTextsFollowThePrintableArea_data();
    void centredTextsFollowThePrintableArea();

private:
    // Prints the sample through the print job and gives the page that was released.
    RecordingPrinterDevice::ReleasedPage print(const ProposalSample& sample);

    std::unique_ptr<ProgramFixture> fixture;
    std::unique_ptr<RecordingPrinterDevice> device;
};

// PrintProposal is not handed the device, yet its pages arrive in device->releasedPages. The
// recording device must therefore exist before a test prints, and it is made after the fixture.
void PageLayoutTest::init() {
    fixture = std::make_unique<ProgramFixture>();
    device = std::make_unique<RecordingPrinterDevice>();
    fixture->desktop.printerAnswer = RecordingDesktop::PrinterAnswer::PrintToPdf;
    fixture->desktop.pdfPath = fixture->path(QStringLiteral("\\unused.pdf"));
}

// The reverse of init: the device goes while the fixture still exists.
void PageLayoutTest::cleanup() {
    device.reset();
    fixture.reset();
}

RecordingPrinterDevice::ReleasedPage PageLayoutTest::print(const ProposalSample& sample) {
    // The helper calls qVerify directly because the QVERIFY macro returns without a value, which a
    // function returning a page cannot do. A failed check is recorded but does not end the
    // function, so value(0) is used on both lists: it gives a default value where [0] would read
    // past the end of an empty one. The message text is also evaluated when there is no message.
    CommonDialog dialog;
    PrintProposal(proposalOf(sample), dialog);
    const auto& messages = fixture->desktop.messages;
    QTest::qVerify(messages.isEmpty(), "no message", qPrintable(messages.value(0).text), __FILE__,
                   __LINE__);
    QTest::qVerify(device->releasedPages.size() == 1, "one page released", "", __FILE__, __LINE__);
    return device->releasedPages.value(0);
}

void PageLayoutTest::wholePageOfADownPaymentProposal() {
    const auto page = print(sampleFor(Plan::Down));

    // The expected runs are put together in the order in which they are printed: header, body,
    // right column, left column, acceptance block. Swapping two of these calls fails the
    // comparison even though the positions stay the same.
    QList<Run> expected = headerOfSample();
    expected.append({"Replace the roof of the garage.", 1224, 4176, Black8Bold});
    expected.append(expectedRightColumn("30", "Ace Roofing Co."));
    expected.append(leftColumnHead("$1,500.00"));
    expected.append({"Down Payment of $500.00 on or before 12/20/2026", 1224, 9120, Blue8Bold});
    expected.append({"Final Payment of $1,000.00 on or before 1/15/2027", 1224, 9312, Blue8Bold});
    expected.append(acceptanceBlock());
    QCOMPARE(runsOf(page.texts), expected);

    // A Run carries no font name and runsOf merges items without looking at it, so the font is
    // checked on the single items.
    for (const PrintedText& item : page.texts)
        QCOMPARE(item.fontName, QStringLiteral("MS sans Serif"));
}

void PageLayoutTest::theNumberStandsUnderTheDate_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("provisional");
    QTest::addColumn<QList<Run>>("dateFrame");
    // The date line ends at 8784 + 16 characters of the recording device's 80 twips.
    QTest::newRow("not kept yet: no number")
        << 0 << false << QList<Run>{{"Date: 12/15/2026", 8784, 1056, DateLine}};
    // The date ends at 8784 + 16 * 80 = 10064. "No. 7" has 5 characters, or 400 twips, and so
    // starts at 9664; the longer "No. 12345" starts at 9344 and ends at the same place. Y 1248 is
    // one 8-point line under 1056.
    QTest::newRow("proposal 7") << 7 << false
                                << QList<Run>{{"Date: 12/15/2026", 8784, 1056, DateLine},
                                              {"No. 7", 10064 - 5 * 80, 1248, DateLine}};
    QTest::newRow("proposal 12345") << 12345 << false
                                    << QList<Run>{{"Date: 12/15/2026", 8784, 1056, DateLine},
                                                  {"No. 12345", 10064 - 9 * 80, 1248, DateLine}};
    // Kept while the office book was away, under a number the office has not given.
    QTest::newRow("provisional 7") << 7 << true
                                   << QList<Run>{{"Date: 12/15/2026", 8784, 1056, DateLine},
                                                 {"No. W-7", 10064 - 7 * 80, 1248, DateLine}};
}

// "No. 7" in the date's frame and font, ending where the date ends, on the line under it.
void PageLayoutTest::theNumberStandsUnderTheDate() {
    QFETCH(int, number);
    QFETCH(bool, provisional);
    QFETCH(QList<Run>, dateFrame);
    // Number and provisional flag are not part of a ProposalSample, so they are set on the
    // finished Proposal and print() is bypassed. The page count is checked here instead, before
    // the first page is read with [0].
    Proposal proposal = proposalOf(sampleFor(Plan::Down));
    proposal.number = number;
    proposal.provisionalNumber = provisional;
    CommonDialog dialog;
    PrintProposal(proposal, dialog);
    QCOMPARE(device->releasedPages.size(), 1);
    // The bounds are those of the date's frame, (8640, 720)-(10800, 1800), so a number printed
    // anywhere else in that frame would show up as a difference.
    const auto inDateFrame = [](const Run& text) {
        return text.x >= 8640 && text.x < 10800 && text.y > 720 && text.y < 1800;
    };
    QCOMPARE(runsWhere(device->releasedPages[0].texts, inDateFrame), dateFrame);
}

void PageLayoutTest::framesAreOutlinedAtTwoDots() {
    const auto page = print(sampleFor(Plan::Down));
    // The boxes are compared in drawing order, so the list also fixes which frame is drawn first.
    QStringList boxes;
    for (const PrintedBox& box : page.boxes)
        boxes << described(box);
    QCOMPARE(boxes, (QStringList{
                        "(1080, 2160)-(5400, 3600) #008080 width 2",
                        "(5760, 2160)-(10800, 3600) #008080 width 2",
                        "(1080, 3960)-(10800, 11520) #008080 width 2",
                        "(8640, 720)-(10800, 1800) #800000 width 2",
                        "(1080, 11880)-(10800, 13680) #800000 width 2",
                    }));
    // The boxes are drawn at width 2, but the device has to stand at 1 once the page is done.
    QCOMPARE(device->DrawWidth(), 1);
    // Frame 2 stays empty.
    for (const PrintedText& item : page.texts)
        QVERIFY2(!(item.x >= 5760 && item.x < 10800 && item.y >= 2160 && item.y < 3600),
                 qPrintable(item.text));
}

// The lines start at Y 2304 and lie 192 apart, with an empty field still taking its line. Frame 1
// ends at 3600: six lines reach down to 3456, a seventh would reach 3648. Rows that need more
// lines show which of them give way.
void PageLayoutTest::customerBlockStaysInItsFrame_data() {
    QTest::addColumn<QStringList>("customer");
    QTest::addColumn<QList<Run>>("lines");

    const QString name = "Jane Customer", street = "12 Elm Street", town = "Springfield, IL 62701",
                  phone = "(217) 555-0100";
    QTest::newRow("four captions") << QStringList{name, street, town, phone}
                                   << QList<Run>{{name, 1440, 2304, Black8Bold},
                                                 {street, 1440, 2496, Black8Bold},
                                                 {town, 1440, 2688, Black8Bold},
                                                 {phone, 1440, 2880, Black8Bold}};
    QTest::newRow("empty street keeps its line") << QStringList{name, "", town, phone}
                                                 << QList<Run>{{name, 1440, 2304, Black8Bold},
                                                               {town, 1440, 2688, Black8Bold},
                                                               {phone, 1440, 2880, Black8Bold}};
    QTest::newRow("empty name keeps its line") << QStringList{"", street, town, phone}
                                               << QList<Run>{{street, 1440, 2496, Black8Bold},
                                                             {town, 1440, 2688, Black8Bold},
                                                             {phone, 1440, 2880, Black8Bold}};
    // The empty town line is split into an empty city, state and zip, and what stays on the page
    // is the punctuation between them: a comma and two spaces.
    QTest::newRow("nothing but the telephone; the town line keeps its comma")
        << QStringList{"", "", "", phone}
        << QList<Run>{{",  ", 1440, 2688, Black8Bold}, {phone, 1440, 2880, Black8Bold}};
    QTest::newRow("name over two lines pushes the rest down")
        << QStringList{"Jane\r\nCustomer", street, town, phone}
        << QList<Run>{{"Jane", 1440, 2304, Black8Bold},
                      {"Customer", 1440, 2496, Black8Bold},
                      {street, 1440, 2688, Black8Bold},
                      {town, 1440, 2880, Black8Bold},
                      {phone, 1440, 3072, Black8Bold}};
    // Lines end 0.1 inch inside frame 1, by X 5256: 47 characters of 80 twips fit.
    const QString longName = QString("Jonathan Bartholomew Fitzgerald-Smythe the Third, Esquire");
    // The first line has 43 characters with its last space. "Third, " would make it 50, more than
    // the 47 that fit, so it moves down and the other fields follow by one line.
    QTest::newRow("long line wraps inside the frame")
        << QStringList{longName, street, town, phone}
        << QList<Run>{{"Jonathan Bartholomew Fitzgerald-Smythe the ", 1440, 2304, Black8Bold},
                      {"Third, Esquire", 1440, 2496, Black8Bold},
                      {street, 1440, 2688, Black8Bold},
                      {town, 1440, 2880, Black8Bold},
                      {phone, 1440, 3072, Black8Bold}};
    // 47 characters reach X 1440 + 3760 = 5200, and a 48th would reach 5280, beyond 5256. The word
    // is cut after 47 letters, and the three left over share their line with state and zip.
    QTest::newRow("a word wider than the frame is broken")
        << QStringList{name, street, QString(50, u'W') + ", IL 62701", phone}
        << QList<Run>{{name, 1440, 2304, Black8Bold},
                      {street, 1440, 2496, Black8Bold},
                      {QString(47, u'W'), 1440, 2688, Black8Bold},
                      {"WWW, IL 62701", 1440, 2880, Black8Bold},
                      {phone, 1440, 3072, Black8Bold}};
    // Six lines stand in the frame. What does not fit is taken from the field with the
    // most lines, which ends with an ellipsis; the telephone keeps its line.
    const QString word = "Llanfair ";
    // Five words of 9 characters fill a line with 45, so twenty take four lines and ", IL 62701" a
    // fifth. With name, street and telephone that makes eight lines for six places. The town keeps
    // three, and the ellipsis takes the place of the space after its last word.
    QTest::newRow("more than the frame holds is cut short, visibly")
        << QStringList{name, street, word.repeated(20) + ", IL 62701", phone}
        << QList<Run>{{name, 1440, 2304, Black8Bold},
                      {street, 1440, 2496, Black8Bold},
                      {word.repeated(5), 1440, 2688, Black8Bold},
                      {word.repeated(5), 1440, 2880, Black8Bold},
                      {word.repeated(4) + "Llanfair\u2026", 1440, 3072, Black8Bold},
                      {phone, 1440, 3264, Black8Bold}};
    // A blank line at the end goes first: nothing is lost, so nothing is marked.
    QTest::newRow("a blank telephone line makes room")
        << QStringList{"Jane\r\nCustomer", street, word.repeated(12) + ", IL 62701", ""}
        << QList<Run>{{"Jane", 1440, 2304, Black8Bold},
                      {"Customer", 1440, 2496, Black8Bold},
                      {street, 1440, 2688, Black8Bold},
                      {word.repeated(5), 1440, 2880, Black8Bold},
                      {word.repeated(5), 1440, 3072, Black8Bold},
                      {word.repeated(2) + ", IL 62701", 1440, 3264, Black8Bold}};
}

void PageLayoutTest::customerBlockStaysInItsFrame() {
    QFETCH(QStringList, customer);
    QFETCH(QList<Run>, lines);
    ProposalSample sample;
    sample.customer = customer;
    const auto page = print(sample);

    // The first three runs, title, date and "Proposal submitted to:", are the same for each row;
    // the customer's own lines come from the row.
    QList<Run> expected = headerOfSample().mid(0, 3);
    expected.append(lines);
    QCOMPARE(runsWhere(page.texts, inHeader), expected);
}

void PageLayoutTest::bodyParagraphsFromTheWorkingFile_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QList<Run>>("lines");

    // The blank paragraph prints no run but takes the line at 4368, so the third one stands at
    // 4560. The break that ends the file is removed by bodyText and starts no further line.
    QTest::newRow("a line per paragraph, blank line kept")
        << QByteArray("First line.\r\n\r\nThird line.\r\n")
        << QList<Run>{{"First line.", 1224, 4176, Black8Bold},
                      {"Third line.", 1224, 4560, Black8Bold}};
    QTest::newRow("empty file") << QByteArray() << QList<Run>{};
    QTest::newRow("a lone line break prints nothing") << QByteArray("\r\n") << QList<Run>{};
    // bodyText takes off the last CR; the one left in the middle must still separate two
    // paragraphs.
    QTest::newRow("lines ended by CR alone")
        << QByteArray("One\rTwo\r")
        << QList<Run>{{"One", 1224, 4176, Black8Bold}, {"Two", 1224, 4368, Black8Bold}};
    // Lines end 0.1 inch inside frame 3, by X 10656: 117 characters measure 9360 twips and
    // fit the 9432 from X 1224.
    const QString full = QString("abcd ").repeated(23) + "a ";
    // 23 * 5 characters and "a " make 117. "yy " would bring the line to 120, so it breaks before
    // that word.
    QTest::newRow("paragraph wraps inside the frame")
        << (full + "yy zz\r\nNext.\r\n").toLatin1()
        << QList<Run>{{full, 1224, 4176, Black8Bold},
                      {"yy zz", 1224, 4368, Black8Bold},
                      {"Next.", 1224, 4560, Black8Bold}};
    // One character more, 118 measure 9440: the word goes to the next line.
    const QString fits = QString("abcd ").repeated(23);
    // The space after a word counts in its measure: 115 characters and "ab " are 118, so "ab" goes
    // down although without the space it would fit.
    QTest::newRow("one character more breaks earlier")
        << (fits + "ab x\r\n").toLatin1()
        << QList<Run>{{fits, 1224, 4176, Black8Bold}, {"ab x", 1224, 4368, Black8Bold}};
    // No space follows the last word, but 115 and 3 characters are again 118, so it has to wrap as
    // well.
    QTest::newRow("last word is measured")
        << (fits + "abc\r\n").toLatin1()
        << QList<Run>{{fits, 1224, 4176, Black8Bold}, {"abc", 1224, 4368, Black8Bold}};
    // 117 of the 150 letters fill the first line and the remaining 33 the second.
    QTest::newRow("word wider than the frame is broken")
        << (QString(150, u'z') + "\r\n").toLatin1()
        << QList<Run>{{QString(117, u'z'), 1224, 4176, Black8Bold},
                      {QString(33, u'z'), 1224, 4368, Black8Bold}};
    QTest::newRow("body as the terms stage writes it")
        << QByteArray(
               "We hereby propose to furnish the materials and \r\nperform the labor.\r\n\r\nAll "
               "material is guaranteed.\r\n")
        << QList<Run>{{"We hereby propose to furnish the materials and ", 1224, 4176, Black8Bold},
                      {"perform the labor.", 1224, 4368, Black8Bold},
                      {"All material is guaranteed.", 1224, 4752, Black8Bold}};
}

void PageLayoutTest::bodyParagraphsFromTheWorkingFile() {
    QFETCH(QByteArray, body);
    QFETCH(QList<Run>, lines);
    ProposalSample sample;
    sample.body = body;
    const auto page = print(sample);

    // Only the first run of each column is compared here. value(0) gives an empty Run if a column
    // is missing, so the check fails instead of reading past the end.
    QCOMPARE(runsWhere(page.texts, isBodyLine), lines);
    // Both columns start at 6 inches however long the body is.
    QCOMPARE(runsWhere(page.texts, inRightColumn).value(0),
             expectedRightColumn("30", "Ace Roofing Co.").value(0));
    QCOMPARE(runsWhere(page.texts, inLeftColumn).value(0), leftColumnHead("$1,500.00").value(0));
}

void PageLayoutTest::longBodyMovesNothingElse() {
    // 149 lines reach Y 32592, the last top that fits 16 bits.
    ProposalSample sample;
    sample.body.clear();
    for (int i = 1; i <= 149; ++i)
        sample.body += "Line " + QByteArray::number(i) + "\r\n";
    const auto page = print(sample);

    const QList<Run> body =
        runsWhere(page.texts, [](const Run& run) { return run.text.startsWith("Line "); });
    QCOMPARE(body.size(), 149);
    QCOMPARE(body.constFirst(), (Run{"Line 1", 1224, 4176, Black8Bold}));
    QCOMPARE(body.constLast(), (Run{"Line 149", 1224, 32592, Black8Bold}));
    QCOMPARE(runsWhere(page.texts, inRightColumn), expectedRightColumn("30", "Ace Roofing Co."));
    QCOMPARE(
        runsWhere(page.texts,
                  [](const Run& run) {
                      return run.style.color == PureBlue && run.x == 1224 && run.y < 11880 &&
                             run.y >= 8640;
                  }),
        (leftColumnHead("$1,500.00") +
         QList<Run>{{"Down Payment of $500.00 on or before 12/20/2026", 1224, 9120, Blue8Bold},
                    {"Final Payment of $1,000.00 on or before 1/15/2027", 1224, 9312, Blue8Bold}}));
    // The body runs through the area of the acceptance block, so the block is picked by its style
    // here and not by inAcceptanceBlock.
    QCOMPARE(runsWhere(page.texts, [](const Run& run) { return run.style == Acceptance; }),
             acceptanceBlock());
}

void PageLayoutTest::rightColumn_data() {
    QTest::addColumn<QString>("days");
    QTest::addColumn<QString>("businessName");
    QTest::addColumn<QList<Run>>("lines");

    const QString ace = "Ace Roofing Co.";
    QTest::newRow("days from the list") << "30" << ace << expectedRightColumn("30", ace);
    // The days are printed as text: a conversion to a number would turn "045" into "45" and fail
    // this row.
    QTest::newRow("typed days printed as typed") << "045" << ace << expectedRightColumn("045", ace);
    // "Submitted by " is still printed, with its space, while the closing line for the name is
    // left without a run.
    QTest::newRow("no business name") << "10"
                                      << "" << expectedRightColumn("10", "");
    // The column ends by X 10564: a candidate takes at most 58 characters.
    QTest::newRow("long day count wraps inside the column")
        << "ninety (90) calendar" << ace
        << rightColumnOf(
               {"Submitted by " + ace},
               {"Proposal may be withdrawn if not accepted in ninety (90) ", "calendar Days"},
               {ace});
    // The name is printed twice and breaks at different words: after "Submitted by " there is room
    // up to "Installation ", while on its own it reaches "Company of ".
    const QString longName = "Ace Roofing, Siding and Gutter Installation Company of Springfield";
    QTest::newRow("long business name wraps inside the column")
        << "30" << longName
        << rightColumnOf(
               {"Submitted by Ace Roofing, Siding and Gutter Installation ",
                "Company of Springfield"},
               {"Proposal may be withdrawn if not accepted in 30 Days"},
               {"Ace Roofing, Siding and Gutter Installation Company of ", "Springfield"});
}

void PageLayoutTest::rightColumn() {
    QFETCH(QString, days);
    QFETCH(QString, businessName);
    QFETCH(QList<Run>, lines);
    ProposalSample sample;
    sample.days = days;
    sample.businessName = businessName;
    const auto page = print(sample);

    QCOMPARE(runsWhere(page.texts, inRightColumn), lines);
}

void PageLayoutTest::leftColumnForEachPlan_data() {
    QTest::addColumn<ProposalSample>("sample");
    QTest::addColumn<QList<Run>>("lines");

    QTest::newRow("down payment and final payment")
        << sampleFor(Plan::Down)
        << (leftColumnHead("$1,500.00") +
            QList<Run>{
                {"Down Payment of $500.00 on or before 12/20/2026", 1224, 9120, Blue8Bold},
                {"Final Payment of $1,000.00 on or before 1/15/2027", 1224, 9312, Blue8Bold}});
    QTest::newRow("in full upon completion")
        << sampleFor(Plan::InFull)
        << (leftColumnHead("$1,500.00") +
            QList<Run>{
                {"Final Payment of $1,500.00 on or before 1/15/2027", 1224, 9120, Blue8Bold}});

    // The down-payment plan with its number of payments set to 1 has one payment: the page
    // says it as the final payment, never with a blank second line.
    ProposalSample downOfOne = sampleFor(Plan::Down);
    // Only the lists are shortened; the plan stays Down. The expected line is the same as for the
    // plan in full.
    downOfOne.dates = QStringList{"1/15/2027"};
    downOfOne.amounts = QStringList{"$1,500.00"};
    QTest::newRow("down payment plan of one payment")
        << downOfOne
        << (leftColumnHead("$1,500.00") +
            QList<Run>{
                {"Final Payment of $1,500.00 on or before 1/15/2027", 1224, 9120, Blue8Bold}});

    // Table: dates end at 2160, amounts and "Amount" at 5040; a blank line after the headings.
    const QList<Run> headings{{"Payment Due Date", 1224, 9120, TableHeading},
                              {"Amount", 4560, 9120, TableHeading}};
    // Dates and amounts are aligned on the right: "12/20/2026" starts at 2160 - 800 = 1360 and the
    // shorter "1/15/2027" at 1440, while "$500.00" starts at 5040 - 560 = 4480. The gap between
    // date and amount keeps them two runs.
    QTest::newRow("three payments") << sampleFor(Plan::Multiple)
                                    << (leftColumnHead("$1,500.00") + headings +
                                        QList<Run>{{"12/20/2026", 1360, 9504, TableRow},
                                                   {"$500.00", 4480, 9504, TableRow},
                                                   {"1/15/2027", 1440, 9696, TableRow},
                                                   {"$500.00", 4480, 9696, TableRow},
                                                   {"2/15/2027", 1440, 9888, TableRow},
                                                   {"$500.00", 4480, 9888, TableRow}});

    ProposalSample one = sampleFor(Plan::Multiple);
    one.dates = QStringList{"3/1/2027"};
    one.amounts = QStringList{"$1,500.00"};
    QTest::newRow("table of one payment")
        << one
        << (leftColumnHead("$1,500.00") + headings +
            QList<Run>{{"3/1/2027", 1520, 9504, TableRow}, {"$1,500.00", 4320, 9504, TableRow}});

    ProposalSample eight = sampleFor(Plan::Multiple);
    eight.amount = "$10,000.00";
    eight.dates.clear();
    eight.amounts.clear();
    QList<Run> rows;
    // The months run from 3 to 10, so the last date has 9 characters and the others 8: it starts
    // at 1440 and not at 1520. The eight amounts add up to the $10,000.00, and the last row stands
    // at 9504 + 7 * 192 = 10848, above the acceptance block.
    for (int i = 0; i < 8; ++i) {
        const QString date = QStringLiteral("%1/1/2027").arg(i + 3);
        const QString amount = QStringLiteral("$1,250.00");
        eight.dates << date;
        eight.amounts << amount;
        rows << Run{date, 2160 - date.size() * 80.0, 9504.0 + 192 * i, TableRow}
             << Run{amount, 4320, 9504.0 + 192 * i, TableRow};
    }
    QTest::newRow("table of eight payments")
        << eight << (leftColumnHead("$10,000.00") + headings + rows);

    // The payment line has 59 characters, 4720 twips, and is expected as one run.
    ProposalSample large = sampleFor(Plan::InFull);
    large.amount = "$123,456,789,012.34";
    large.amounts = QStringList{large.amount};
    QTest::newRow("long price is not wrapped")
        << large
        << (leftColumnHead(large.amount) +
            QList<Run>{{"Final Payment of $123,456,789,012.34 on or before 1/15/2027", 1224, 9120,
                        Blue8Bold}});
}

void PageLayoutTest::leftColumnForEachPlan() {
    QFETCH(ProposalSample, sample);
    QFETCH(QList<Run>, lines);
    const auto page = print(sample);

    QCOMPARE(runsWhere(page.texts, inLeftColumn), lines);
    // The acceptance block does not move with the plan.
    QCOMPARE(runsWhere(page.texts, inAcceptanceBlock), acceptanceBlock());
}

void PageLayoutTest::copyLabelAndQualityFollowThePage_data() {
    QTest::addColumn<int>("pageNumber");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("quality");

    // Page 1 alone has quality -4. Page 5 repeats the label of page 4, so pages past the fourth do
    // not run out of labels.
    QTest::newRow("page 1") << 1 << "Original" << -4;
    QTest::newRow("page 2") << 2 << "Duplicate" << -2;
    QTest::newRow("page 3") << 3 << "Triplicate" << -2;
    QTest::newRow("page 4") << 4 << "File Copy" << -2;
    QTest::newRow("page 5") << 5 << "File Copy" << -2;
}

void PageLayoutTest::copyLabelAndQualityFollowThePage() {
    QFETCH(int, pageNumber);
    QFETCH(QString, label);
    QFETCH(int, quality);
    // The page number is set on the device before printing, because label and quality follow from
    // it and not from the proposal. A longer label also starts further left: "Duplicate" at 6120 -
    // 450 = 5670.
    device->page = pageNumber;
    const auto page = print(sampleFor(Plan::Down));

    QCOMPARE(runsWhere(page.texts, inAcceptanceBlock), acceptanceBlock(label));
    QCOMPARE(device->PrintQuality(), quality);
}

void PageLayoutTest::centredTextsFollowThePrintableArea_data() {
    QTest::addColumn<double>("scaleWidth");
    QTest::addColumn<double>("scaleHeight");
    QTest::addColumn<double>("titleX");
    QTest::addColumn<double>("headingX");
    QTest::addColumn<double>("labelX");
    QTest::addColumn<double>("labelY");

    // Each X is half of what the width leaves beside the text: 1120 twips for the title, 2200 for
    // the heading, 800 for "Original". The label's Y is the height less 240, one 10-point line. A
    // width of 12001 gives (12001 - 1120) / 2 = 5440.5, so the half twip must not be rounded away.
    QTest::newRow("whole sheet") << 12240.0 << 15840.0 << 5560.0 << 5020.0 << 5720.0 << 15600.0;
    QTest::newRow("quarter-inch margins")
        << 11520.0 << 15120.0 << 5200.0 << 4660.0 << 5360.0 << 14880.0;
    QTest::newRow("odd width halves")
        << 12001.0 << 15001.0 << 5440.5 << 4900.5 << 5600.5 << 14761.0;
}

void PageLayoutTest::centredTextsFollowThePrintableArea() {
    QFETCH(double, scaleWidth);
    QFETCH(double, scaleHeight);
    QFETCH(double, titleX);
    QFETCH(double, headingX);
    QFETCH(double, labelX);
    QFETCH(double, labelY);
    // The size has to be set before print(), since the page is laid out during that call.
    device->scaleWidth = scaleWidth;
    device->scaleHeight = scaleHeight;
    const auto page = print(sampleFor(Plan::Down));

    const QList<Run> runs = runsOf(page.texts);
    QCOMPARE(runs.value(0), (Run{"Proposal", titleX, 720, Title}));
    QCOMPARE(runs.value(1), (Run{"Date: 12/15/2026", 8784, 1056, DateLine}));
    QList<Run> acceptance = acceptanceBlock();
    // Only the heading, which comes first, and the label, which comes last, are centred. The runs
    // between them, the date and the frames keep their places whatever the printable area is.
    acceptance[0].x = headingX;
    acceptance.last().x = labelX;
    acceptance.last().y = labelY;
    QCOMPARE(runsWhere(page.texts, inAcceptanceBlock), acceptance);
    QCOMPARE(page.boxes.size(), 5);
    QCOMPARE(page.boxes[2].x2, 10800.0);
}

LARKSPAN_TEST_MAIN(PageLayoutTest)
#include "tst_page_layout.moc"
