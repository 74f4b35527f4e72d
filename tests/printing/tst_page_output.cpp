/*
 * Runs Qt Test cases on the proposal page as it goes to a recording device, to a PDF file and
 * through the Save as PDF dialog, and on the measuring of its body text. The page functions are
 * called without a device argument, so a test that wants to inspect drawing first creates a
 * RecordingPrinterDevice on its stack and reads it afterwards. Dialog tests set the answer in the
 * fixture's desktop before the call and then read the requests and messages it recorded. Slots
 * ending in _data supply the rows for the slot of the same name. Files are written to a temporary
 * folder made anew for each row.
 */
#include "PageOutput.h"
#include "PdfAuthor.h"
#include "PrintRoutines.h"
#include "PrinterDevice.h"
#include "ProposalSample.h"
#include "RecordingPrinterDevice.h"
#include "RuntimeError.h"
#include "SmallDisk.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>

// The page on the devices beside the printer: a copy label of the user's choice, the PDF
// file with its title and author, Save as PDF's dialog, and the body measured for its room.
namespace {

// Returns the program's standard output, or an empty string when it cannot start, runs past 30
// seconds or exits with a code other than 0. Callers therefore see a failed run as missing text.
QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// One field of pdfinfo's report: "Title:", "Author:", "Pages:".
QString pdfInfo(const QString& path, const QString& field) {
    // The encoding is asked for explicitly because run() decodes the output as UTF-8; names such
    // as the non-Latin row's would otherwise depend on the tool's default.
    const QString report =
        run(QStringLiteral("pdfinfo"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path});
    // MultilineOption lets ^ and $ match at every line of the report instead of only at its two
    // ends, so a field is found wherever it stands.
    const QRegularExpression line(QStringLiteral("^%1:\\s*(.*)$").arg(field),
                                  QRegularExpression::MultilineOption);
    const auto found = line.match(report);
    // A missing field, or an empty report from a failed run, gives text such as "(no Title)", so
    // the failing comparison itself names what was absent.
    return found.hasMatch() ? found.captured(1).trimmed() : QStringLiteral("(no %1)").arg(field);
}

// The number 7 and this customer name make up the title "Proposal 7 - Pat Doe", which the expected
// file names and PDF titles below spell out. Change them together.
Proposal patDoe() {
    Proposal proposal = proposalOf(sampleFor(Plan::Down));
    proposal.number = 7;
    proposal.customer.name = QStringLiteral("Pat Doe");
    return proposal;
}

// A body of `lines` short paragraphs.
QString bodyOfLines(int lines) {
    QStringList paragraphs;
    for (int line = 1; line <= lines; ++line)
        paragraphs << QStringLiteral("Line %1").arg(line);
    // The separator goes between paragraphs and not after the last, so text appended by a test
    // begins right at the end of the last line. The body measuring rows count on this.
    return paragraphs.join(QStringLiteral("\r\n"));
}

} // namespace

// Lets the enum travel through QTest::addColumn and QFETCH, which store values as QVariant. It has
// to stand outside any namespace and before the first use of the type as a column.
Q_DECLARE_METATYPE(BodyOverrun::Into)

class PageOutputTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init() before, and cleanup() after, every test function and every data row of
    // it, so no row sees another's files or messages.
    void init();
    void cleanup();

    void chosenCopyLabelReplacesOnlyTheLabel_data();
    void chosenCopyLabelReplacesOnlyTheLabel();
    void pdfCarriesTitleAndAuthor_data();
    void pdfCarriesTitleAndAuthor();
    void pdfThatCannotBeWrittenLeavesTheOldFile();
    void draftIsCheckedBeforeItIsKept_data();
    void draftIsCheckedBeforeItIsKept();
    void pageMadeOnAFullDiskIsNeverSaved_data();
    void pageMadeOnAFullDiskIsNeverSaved();
    void saveAsPdfProposesTheTitleAndAppendsTheExtension_data();
    void saveAsPdfProposesTheTitleAndAppendsTheExtension();
    void saveAsPdfCancelledWritesNothing();
    void saveAsPdfIntoAMissingFolderSaysWhatFailed();
    void bodyMeasuredAgainstItsRoom_data();
    void bodyMeasuredAgainstItsRoom();
    void measuringLeavesTheDeviceAsItWas();

private:
    bool havePoppler() const;
    std::unique_ptr<ProgramFixture> fixture;
    // Target folder for written files; destroying the object removes the folder with its contents.
    std::unique_ptr<QTemporaryDir> output;
};

void PageOutputTest::init() {
    // A new fixture starts with empty records, which is what lets tests demand exactly one message
    // or one request.
    fixture = std::make_unique<ProgramFixture>();
    output = std::make_unique<QTemporaryDir>();
}

void PageOutputTest::cleanup() {
    output.reset();
    fixture.reset();
}

bool PageOutputTest::havePoppler() const {
    return !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

void PageOutputTest::chosenCopyLabelReplacesOnlyTheLabel_data() {
    QTest::addColumn<QString>("label");
    for (const QString& label : CopyLabels())
        QTest::newRow(qPrintable(label)) << label;
}

void PageOutputTest::chosenCopyLabelReplacesOnlyTheLabel() {
    QFETCH(QString, label);
    RecordingPrinterDevice device;
    const Proposal proposal = patDoe();
    SetupPrinterPage();
    DrawProposalPage(proposal);
    // Taken before KillDoc ends this print. The equal sizes checked below also show that the
    // second list holds the second page alone.
    const QList<PrintedText> first = device.texts();
    device.KillDoc();
    SetupPrinterPage();
    DrawProposalPage(proposal, label);
    const QList<PrintedText> copy = device.texts();

    QCOMPARE(first.last().text, QStringLiteral("Original"));
    QCOMPARE(copy.size(), first.size());
    // Stops one short of the end because the last text is the label, the one item meant to differ;
    // with 5 texts it compares indexes 0 to 3.
    for (qsizetype i = 0; i + 1 < copy.size(); ++i)
        QCOMPARE(copy[i].text, first[i].text);
    const PrintedText& foot = copy.last();
    QCOMPARE(foot.text, label);
    // Centred at the foot as the first print's label: one 10-point line above the bottom.
    QCOMPARE(foot.x, device.ScaleWidth() / 2 - device.TextWidth(label) / 2);
    // The height must match the first print exactly, while x is worked out afresh above because it
    // depends on the width of the chosen label.
    QCOMPARE(foot.y, first.last().y);
}

void PageOutputTest::pdfCarriesTitleAndAuthor_data() {
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("business");
    QTest::addColumn<QString>("label");

    QTest::newRow("plain") << "Pat Doe"
                           << "Ace Roofing Co."
                           << "Original";
    // Round brackets delimit a PDF literal string and the backslash escapes within it, so these
    // names come back intact only if they are escaped or encoded otherwise. The C++ literal "A\\B"
    // is the text A\B.
    QTest::newRow("brackets and a backslash") << "Pat (Jr.) Doe"
                                              << "A\\B (Roofing)"
                                              << "Duplicate";
    // These characters lie outside Latin-1, so the title and author need a Unicode encoding in the
    // file.
    QTest::newRow("non-Latin") << "Łukasz Żółw"
                               << "山田工務店"
                               << "File Copy";
}

void PageOutputTest::pdfCarriesTitleAndAuthor() {
    // Title, author and page text are read back with outside tools, so without them the whole row
    // is skipped rather than failed.
    if (!havePoppler())
        QSKIP("poppler-utils (pdftotext, pdfinfo) is not installed");
    QFETCH(QString, customer);
    QFETCH(QString, business);
    QFETCH(QString, label);
    Proposal proposal = patDoe();
    proposal.customer.name = customer;
    proposal.business.name = business;
    const QString path = output->filePath(QStringLiteral("out.pdf"));

    WriteProposalPdf(proposal, path, label);

    QCOMPARE(pdfInfo(path, QStringLiteral("Title")), QStringLiteral("Proposal 7 - ") + customer);
    QCOMPARE(pdfInfo(path, QStringLiteral("Author")), business);
    QCOMPARE(pdfInfo(path, QStringLiteral("Creator")), QStringLiteral("Larkspan"));
    QCOMPARE(pdfInfo(path, QStringLiteral("Pages")), QStringLiteral("1"));
    const QString text =
        run(QStringLiteral("pdftotext"),
            {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    // Extracted text is passed as the failure message, which shows what the page really said.
    QVERIFY2(text.contains(QStringLiteral("Submitted by ") + business), qPrintable(text));
    QVERIFY(text.contains(label));
    // The file is whole: the checker finds nothing to repair.
    QVERIFY(!run(QStringLiteral("pdfinfo"), {path}).isEmpty());
}

void PageOutputTest::pdfThatCannotBeWrittenLeavesTheOldFile() {
    const QString path = output->filePath(QStringLiteral("Proposal 7 - Pat Doe.pdf"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("the earlier file");
    old.close();
    // The page fails at its last item, the copy label.
    RecordingPrinterDevice device;
    // Failing at the last text means the rest of the page has already been drawn, the latest point
    // in the drawing at which an error can still strike.
    device.failOnText = QStringLiteral("Original");

    QVERIFY_THROWS_EXCEPTION(RuntimeError, WriteProposalPdf(patDoe(), path));

    QFile kept(path);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("the earlier file"));
    // The error must not leave a document open on the device, and the folder must hold the old
    // file alone: a partial or temporary file would appear in the list below.
    QVERIFY(!device.DocumentOpen());
    QCOMPARE(QDir(output->path()).entryList(QDir::Files), QStringList{QFileInfo(path).fileName()});
}

void PageOutputTest::draftIsCheckedBeforeItIsKept_data() {
    // Names the edit made to the draft, matched by the chain of comparisons in the test. An empty
    // or unknown name leaves the draft unedited, so a new name needs its own branch there.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("author");
    QTest::addColumn<QString>("kept"); // "authored", "as it is" or "nothing"

    QTest::newRow("whole, with an author") << ""
                                           << "Ace Roofing Co."
                                           << "authored";
    QTest::newRow("whole, without an author") << ""
                                              << ""
                                              << "as it is";
    QTest::newRow("a CR LF after the end marker") << "crlf"
                                                  << ""
                                                  << "as it is";
    // Here an author is asked for but the result must still equal the draft byte for byte.
    QTest::newRow("whole, but the author cannot be added") << "no information"
                                                           << "Ace Roofing Co."
                                                           << "as it is";
    QTest::newRow("empty") << "empty"
                           << "Ace Roofing Co."
                           << "nothing";
    QTest::newRow("empty, without an author") << "empty"
                                              << ""
                                              << "nothing";
    QTest::newRow("cut at half") << "half"
                                 << ""
                                 << "nothing";
    QTest::newRow("cut before the end marker") << "no marker"
                                               << "Ace Roofing Co."
                                               << "nothing";
    QTest::newRow("cut inside the end marker") << "cut marker"
                                               << ""
                                               << "nothing";
    QTest::newRow("no header") << "no header"
                               << ""
                               << "nothing";
}

// The page as Qt's writer made it is kept only when it is whole; the author is added where
// that works and left out where it does not, never at the cost of the page.
void PageOutputTest::draftIsCheckedBeforeItIsKept() {
    QFETCH(QString, change);
    QFETCH(QString, author);
    QFETCH(QString, kept);

    Proposal proposal = patDoe();
    // The business name is what becomes the PDF's author, so clearing it gives a draft without
    // one, and the author is then added by finishedPdf alone.
    proposal.business.name.clear();
    const QString path = output->filePath(QStringLiteral("draft.pdf"));
    WriteProposalPdf(proposal, path);
    QByteArray draft = readTestFile(path);
    // The edits below count on this exact ending of 6 bytes: chop(6) removes the whole marker with
    // its line feed, and chop(3) leaves "%%E".
    QVERIFY(draft.endsWith("%%EOF\n"));
    // The swap of "/Info" for "/Xnfo" keeps the length, so the byte offsets recorded in the PDF
    // stay right and only the reference to the information is lost. Removing 5 bytes at the front
    // takes off "%PDF-".
    if (change == u"crlf")
        draft = draft.chopped(1) + "\r\n";
    else if (change == u"no information")
        draft.replace(draft.lastIndexOf("/Info"), 5, "/Xnfo");
    else if (change == u"empty")
        draft.clear();
    else if (change == u"half")
        draft.truncate(draft.size() / 2);
    else if (change == u"no marker")
        draft.chop(6);
    else if (change == u"cut marker")
        draft.chop(3);
    else if (change == u"no header")
        draft.remove(0, 5);

    // Works on bytes in memory; an empty result is its way of rejecting the draft.
    const QByteArray finished = finishedPdf(draft, author);

    if (kept == u"nothing") {
        QVERIFY(finished.isEmpty());
        return;
    }
    QVERIFY(isCompletePdf(finished));
    if (kept == u"as it is") {
        QCOMPARE(finished, draft);
        return;
    }
    // Only the "authored" row gets here. The author has to be added after the existing bytes,
    // which stay untouched at the front.
    QVERIFY(finished.startsWith(draft));
    writeTestFile(path, finished);
    if (havePoppler())
        QCOMPARE(pdfInfo(path, QStringLiteral("Author")), author);
}

void PageOutputTest::pageMadeOnAFullDiskIsNeverSaved_data() {
    QTest::addColumn<QString>("business");
    QTest::addColumn<int>("pagesFree");
    QTest::addColumn<QString>("came");

    // The last column is the word expected in the error message: with no room the page comes out
    // empty, with one page free its beginning is written and the rest is lost.
    QTest::newRow("no business name, disk full") << "" << 0 << "empty";
    QTest::newRow("a business name, disk full") << "Ace Roofing Co." << 0 << "empty";
    QTest::newRow("no business name, one page free") << "" << 1 << "incomplete";
}

// Qt's writer does not report a write that failed: with the temporary folder on a full disk
// the page comes out empty or cut short, and neither is saved nor replaces the earlier file.
void PageOutputTest::pageMadeOnAFullDiskIsNeverSaved() {
    QFETCH(QString, business);
    QFETCH(int, pagesFree);
    QFETCH(QString, came);

    QTemporaryDir temporary;
    // Declared after the folder it is mounted on, so it is destroyed first, before the folder is
    // removed.
    SmallDisk disk(temporary.path());
    if (!disk.mounted())
        QSKIP(qPrintable(disk.reason()));
    const QString path = output->filePath(QStringLiteral("Proposal 7 - Pat Doe.pdf"));
    writeTestFile(path, "the earlier file");
    Proposal proposal = patDoe();
    proposal.business.name = business;
    fixture->desktop.saveAnswer = path;
    // On Unix Qt takes its temporary folder from TMPDIR. The old value is put back right after the
    // save and before any check, because a failing check returns from the function at once and
    // would leave later tests pointing at a folder that is gone.
    const QByteArray tmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    // The argument is the room to leave free: 0 bytes for a full disk, or one page.
    disk.fill(pagesFree * SmallDisk::PageSize);

    const bool saved = SaveProposalAsPdf(proposal);
    qputenv("TMPDIR", tmpdir);

    QVERIFY(!saved);
    QCOMPARE(fixture->desktop.messages.size(), 1);
    // The arg() call with several strings replaces all markers in one pass, so a percent sign
    // inside a path cannot be taken for a marker.
    QCOMPARE(fixture->desktop.messages[0].text,
             QStringLiteral("The PDF file could not be written:\n%1\n\nDisk full: the page came "
                            "out %2 in the temporary folder %3.\n\nNothing was saved. Make room on "
                            "the disk of the temporary folder and try again.")
                 .arg(path, came, temporary.path()));
    QCOMPARE(readTestFile(path), QByteArray("the earlier file"));
    QCOMPARE(QDir(output->path()).entryList(QDir::Files), QStringList{QFileInfo(path).fileName()});
    // Nothing is left behind in the temporary folder either.
    QCOMPARE(
        QDir(temporary.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{QFileInfo(disk.fillerPath()).fileName()});

    // With room again the same save goes through.
    disk.empty();
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    // The target still holds the earlier file at this point, so this save also covers replacing an
    // existing file.
    const bool savedNow = SaveProposalAsPdf(proposal);
    qputenv("TMPDIR", tmpdir);
    QVERIFY(savedNow);
    QVERIFY(isCompletePdf(readTestFile(path)));
}

void PageOutputTest::saveAsPdfProposesTheTitleAndAppendsTheExtension_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::newRow("name without extension") << "Pat"
                                            << "Pat.pdf";
    QTest::newRow("name with extension") << "Pat.pdf"
                                         << "Pat.pdf";
    // The extension is recognised whatever its case and the name is kept as typed.
    QTest::newRow("extension in capitals") << "Pat.PDF"
                                           << "Pat.PDF";
    // A different extension counts as part of the name: ".pdf" is added after it, not put in its
    // place.
    QTest::newRow("another extension") << "Pat.txt"
                                       << "Pat.txt.pdf";
}

void PageOutputTest::saveAsPdfProposesTheTitleAndAppendsTheExtension() {
    QFETCH(QString, typed);
    QFETCH(QString, written);
    fixture->desktop.saveAnswer = output->filePath(typed);

    QVERIFY(SaveProposalAsPdf(patDoe()));

    QCOMPARE(fixture->desktop.saveRequests.size(), 1);
    const QString proposed = fixture->desktop.saveRequests[0].proposedPath;
    QCOMPARE(QFileInfo(proposed).fileName(), QStringLiteral("Proposal 7 - Pat Doe.pdf"));
    // The standard location may name a folder that does not exist, for instance on a bare test
    // machine; the proposal is then expected in the home folder.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QCOMPARE(QFileInfo(proposed).absolutePath(),
             QFileInfo(documents).isDir() ? documents : QDir::homePath());
    // The size of a missing file is 0, so this also proves that the file exists under the expected
    // name.
    QVERIFY(QFileInfo(output->filePath(written)).size() > 1000);
    QCOMPARE(fixture->desktop.messages.size(), 1);
    QCOMPARE(fixture->desktop.messages[0].title, QStringLiteral("Save as PDF"));
    QVERIFY(fixture->desktop.messages[0].text.endsWith(output->filePath(written)));
}

void PageOutputTest::saveAsPdfCancelledWritesNothing() {
    // An empty path is the dialog's answer for Cancel. It makes the save return false like a
    // failure, but without any message.
    fixture->desktop.saveAnswer.clear();
    QVERIFY(!SaveProposalAsPdf(patDoe()));
    QCOMPARE(fixture->desktop.saveRequests.size(), 1);
    QVERIFY(fixture->desktop.messages.isEmpty());
    QVERIFY(QDir(output->path()).isEmpty());
}

void PageOutputTest::saveAsPdfIntoAMissingFolderSaysWhatFailed() {
    // The folder "gone" is never created, so the file cannot be opened there; the save must report
    // that and not create the folder's file.
    const QString path = output->filePath(QStringLiteral("gone/Pat.pdf"));
    fixture->desktop.saveAnswer = path;
    QVERIFY(!SaveProposalAsPdf(patDoe()));
    QCOMPARE(fixture->desktop.messages.size(), 1);
    const QString text = fixture->desktop.messages[0].text;
    QVERIFY2(text.startsWith(QStringLiteral("The PDF file could not be written:\n") + path),
             qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Nothing was saved")));
    QVERIFY(!QFileInfo::exists(path));
}

void PageOutputTest::bodyMeasuredAgainstItsRoom_data() {
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("linesTooMany");
    QTest::addColumn<BodyOverrun::Into>("into");
    QTest::addColumn<bool>("beyondReach");

    // The recording device's 8-point line is 192 twips: from Y 4176 the price and terms at
    // Y 8640 leave room for 23 lines, the acceptance block's frame at 11880 for 40, the
    // sheet's 15840 for 60.
    using Into = BodyOverrun::Into;
    // The number of lines too many is counted from the 23 that fit, however far the text runs,
    // while the next column names the furthest thing it reaches. The room is (8640 - 4176) / 192 =
    // 23.25, so 23 whole lines.
    QTest::newRow("empty") << QString() << 0 << Into::Nothing << false;
    QTest::newRow("23 lines fill the room") << bodyOfLines(23) << 0 << Into::Nothing << false;
    // The 24th line ends at 4176 + 24 * 192 = 8784, past the 8640 where the price and terms begin.
    QTest::newRow("24 lines") << bodyOfLines(24) << 1 << Into::PriceAndTerms << false;
    QTest::newRow("blank lines at the end print nothing") << bodyOfLines(23) + "\r\n\r\n\r\n"
                                                          << 0 << Into::Nothing << false;
    QTest::newRow("a blank line in the middle counts")
        << bodyOfLines(12) + "\r\n\r\n" + bodyOfLines(11) << 1 << Into::PriceAndTerms << false;
    QTest::newRow("40 lines") << bodyOfLines(40) << 17 << Into::PriceAndTerms << false;
    QTest::newRow("41 lines") << bodyOfLines(41) << 18 << Into::AcceptanceBlock << false;
    QTest::newRow("61 lines") << bodyOfLines(61) << 38 << Into::OffTheSheet << false;
    // Counted whole, also where the printer could place none of them.
    QTest::newRow("past the page's reach") << bodyOfLines(200) << 177 << Into::OffTheSheet << true;
    // Blank lines at the end are left out of the count here too: 200 - 23 = 177, as in the row
    // before.
    QTest::newRow("past the page's reach, blank lines at the end")
        << bodyOfLines(200) + "\r\n\r\n"
        << 177 << Into::OffTheSheet << true;
}

void PageOutputTest::bodyMeasuredAgainstItsRoom() {
    QFETCH(QString, body);
    QFETCH(int, linesTooMany);
    QFETCH(BodyOverrun::Into, into);
    QFETCH(bool, beyondReach);
    // The expected counts hold for this device's line height, so it must exist before the
    // measuring call.
    RecordingPrinterDevice device;
    Proposal proposal = patDoe();
    proposal.body = body;

    const BodyOverrun overrun = MeasureBodyOverrun(proposal);

    QCOMPARE(overrun.lines, linesTooMany);
    QCOMPARE(overrun.into, into);
    QCOMPARE(overrun.beyondReach, beyondReach);
}

void PageOutputTest::measuringLeavesTheDeviceAsItWas() {
    RecordingPrinterDevice device;
    Proposal proposal = patDoe();
    // 30 lines are 7 more than fit, so the measuring has a real overrun to find.
    proposal.body = bodyOfLines(30);
    // The address is kept, not a copy, so the check at the end shows that the very same printer
    // object is back in place.
    const QPrinter* dialogPrinter = &device.dialogPrinter();
    QVERIFY(MeasureBodyOverrun(proposal).lines > 0);
    QVERIFY(!device.DocumentOpen());
    QVERIFY(device.releasedPages.isEmpty());
    QCOMPARE(&device.dialogPrinter(), dialogPrinter); // the dialog's printer is the device's again
}

// A class with Q_OBJECT declared in a .cpp file needs its moc output included in that same file,
// after the class; without the include below, the link fails for want of the meta-object.
LARKSPAN_TEST_MAIN(PageOutputTest)
#include "tst_page_output.moc"
