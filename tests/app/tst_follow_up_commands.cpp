#include "BookCsv.h"
#include "BookSamples.h"
#include "ProposalBook.h"
#include "TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace BookSamples;

// Following up from the command line: --mark, --due, --export and --import, on a portable
// copy of the program in a folder of the test's own, run as a user runs it.
namespace {

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

Run run(const QString& program, const QStringList& arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Run result;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return result;
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// Proposals dated from today, so that what is due and what is overdue hold on any day.
Proposal datedFrom(const QDate& today, int daysAgo) {
    Proposal proposal = downAndFinal();
    proposal.date = today.addDays(-daysAgo);
    proposal.payments = {{today.addDays(-daysAgo + 5), Currency::fromCents(50000)},
                         {today.addDays(-daysAgo + 40), Currency::fromCents(100000)}};
    return proposal;
}

} // namespace

class FollowUpCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void markSetsTheStatus_data();
    void markSetsTheStatus();
    void markWaitsForTheProgramToEnd();
    void dueListsWhatIsLeftToReceive();
    void exportAndImportRoundTrip();
    void nothingIsWrittenOverTheDataFolder_data();
    void nothingIsWrittenOverTheDataFolder();
    void savedTextsAreNeverWrittenThroughALink();
    void anUnusableOfficeServerSettingIsNeverPassedOver_data();
    void anUnusableOfficeServerSettingIsNeverPassedOver();
    void importFromASpreadsheet();
    void importIsAllOrNothing_data();
    void importIsAllOrNothing();

private:
    QString bookPath() const { return folder->filePath("Proposals.db"); }
    QString backupPath() const { return folder->filePath("Backup/Proposals.db"); }
    std::unique_ptr<ProgramFixture> fixture;
    std::unique_ptr<QTemporaryDir> folder;
    QString program;
    QDate today;
};

void FollowUpCommandsTest::init() {
    fixture = std::make_unique<ProgramFixture>();
    folder = std::make_unique<QTemporaryDir>();
    program = folder->filePath("larkspan");
    QVERIFY(QFile::copy(QStringLiteral(LARKSPAN_EXECUTABLE), program));
    today = QDate::currentDate();
}

void FollowUpCommandsTest::cleanup() {
    folder.reset();
    fixture.reset();
}

void FollowUpCommandsTest::markSetsTheStatus_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("listed"); // the status --list shows for proposal 1 afterwards
    QTest::addColumn<QString>("err");
    QTest::addColumn<QString>("out"); // what was changed, said on standard output
    QTest::newRow("accepted") << QStringList{"--mark", "1", "accepted"} << 0 << "accepted"
                              << QString() << "Proposal 1: accepted (as it was)\n";
    QTest::newRow("declined") << QStringList{"--mark", "1", "declined"} << 0 << "declined"
                              << QString() << "Proposal 1: declined (was accepted)\n";
    QTest::newRow("open again") << QStringList{"--mark", "1", "open"} << 0 << "open" << QString()
                                << "Proposal 1: open (was accepted)\n";
    QTest::newRow("no such word") << QStringList{"--mark", "1", "won"} << 1 << "accepted"
                                  << "'won' is not a status to mark" << QString();
    QTest::newRow("no such proposal") << QStringList{"--mark", "9", "declined"} << 1 << "accepted"
                                      << "there is no proposal 9" << QString();
    // A usage error: status 2.
    QTest::newRow("no word") << QStringList{"--mark", "1"} << 2 << "accepted"
                             << "needs one of accepted, declined or open" << QString();
}

void FollowUpCommandsTest::markSetsTheStatus() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, listed);
    QFETCH(QString, err);
    QFETCH(QString, out);
    {
        ProposalBook book(bookPath(), backupPath());
        Proposal proposal = datedFrom(today, 0);
        QVERIFY(book.save(proposal).copyFollowed());
        QVERIFY(book.setStatus(1, ProposalStatus::Accepted, today).copyFollowed());
    }
    const Run result = run(program, arguments);
    QCOMPARE(result.exitCode, exitCode);
    QVERIFY2(result.err.contains(err), qPrintable(result.err));
    QCOMPARE(result.out, out);
    QCOMPARE(run(program, {"--list"}).out.section(u'\t', 4).trimmed(), listed);
    // The copy in Backup took the change with the book.
    QCOMPARE(everyProposal(backupPath()), everyProposal(bookPath()));
    if (listed == "declined")
        QCOMPARE(everyProposal(bookPath()).first().statusDate, today);
}

// While the program runs on the data folder, a change from the command line is refused,
// and the book is as it was.
void FollowUpCommandsTest::markWaitsForTheProgramToEnd() {
    {
        ProposalBook book(bookPath(), backupPath());
        Proposal proposal = datedFrom(today, 0);
        QVERIFY(book.save(proposal).copyFollowed());
    }
    const QByteArray before = readTestFile(bookPath());
    QLockFile running(folder->filePath(".larkspan.lock"));
    QVERIFY(running.tryLock(0));
    for (const QStringList& arguments :
         {QStringList{"--mark", "1", "accepted"}, QStringList{"--import", bookPath()}}) {
        const Run result = run(program, arguments);
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.contains("Larkspan is running on this data folder"),
                 qPrintable(result.err));
    }
    QCOMPARE(readTestFile(bookPath()), before);
}

void FollowUpCommandsTest::dueListsWhatIsLeftToReceive() {
    fixture->desktop.todayDate = today; // the book here takes money received by today
    {
        ProposalBook book(bookPath(), backupPath());
        Proposal old = datedFrom(today, 10), recent = datedFrom(today, 0),
                 open = datedFrom(today, 0);
        old.customer.name = "Jane\r\nCustomer";
        for (Proposal* proposal : {&old, &recent, &open})
            QVERIFY(book.save(*proposal).copyFollowed());
        QVERIFY(book.setStatus(1, ProposalStatus::Accepted, today).copyFollowed());
        QVERIFY(book.setStatus(2, ProposalStatus::Accepted, today).copyFollowed());
        // Part of the old proposal's down payment came in.
        QVERIFY(book.recordReceipt(1, {0, today, Currency::fromCents(12345)}).copyFollowed());
    }
    const Run result = run(program, {"--due"});
    QCOMPARE(result.err, QString());
    QCOMPARE(result.exitCode, 0);
    const QString iso = "yyyy-MM-dd";
    QCOMPARE(result.out.split(u'\n', Qt::SkipEmptyParts),
             (QStringList{today.addDays(-5).toString(iso) + "\t1\tJane Customer\t376.55\t5\tUSD",
                          // Not yet due: the days until it, as a negative number.
                          today.addDays(5).toString(iso) + "\t2\tPat Doe\t500.00\t-5\tUSD",
                          today.addDays(30).toString(iso) + "\t1\tJane Customer\t1000.00\t-30\tUSD",
                          today.addDays(40).toString(iso) + "\t2\tPat Doe\t1000.00\t-40\tUSD"}));
}

// A book written out and read into an empty one comes back whole: every proposal with its
// number, its plan and the money received, text with quotes, commas, line breaks and
// non-Latin letters included; the saved texts go beside it and come back too, a name the
// other book has already keeping its own text.
void FollowUpCommandsTest::exportAndImportRoundTrip() {
    QList<Proposal> kept{downAndFinal(), nonLatin(), eightPayments(), inFull()};
    kept[0].body = "Quotes \"here\", commas, and\r\nline breaks;\r\n\r\nrésumé — 屋根";
    kept[0].customer.name = "O'Brien, \"Pat\"";
    kept[2].status = ProposalStatus::Accepted;
    kept[2].statusDate = QDate(2026, 12, 18);
    kept[3].status = ProposalStatus::Declined;
    kept[3].customer.name = "Sam Roe";
    fixture->desktop.todayDate = QDate(2026, 12, 16); // the day the money below came in
    {
        ProposalBook book(bookPath(), backupPath());
        for (Proposal& proposal : kept)
            QVERIFY(book.save(proposal).copyFollowed());
        QVERIFY(book.remove(1).copyFollowed()); // numbers 2 to 4 stay as they are
        QVERIFY(book.recordReceipt(3, {1, QDate(2026, 12, 16), Currency::fromCents(18750)})
                    .copyFollowed());
        QVERIFY(
            book.saveText({"Roof", "Tear-off, \"all\" of it;\r\nNew shingles."}).copyFollowed());
        QVERIFY(book.saveText({"Fence", "Cedar"}).copyFollowed());
    }
    kept.removeFirst();
    const QString csv = folder->filePath("book.csv");
    const Run exported = run(program, {"--export", csv});
    QCOMPARE(exported.err, QString());
    QCOMPARE(exported.exitCode, 0);
    QVERIFY(readTestFile(csv).startsWith("\xEF\xBB\xBFnumber,date,status,status date,"));
    const QString textsCsv = folder->filePath("book - saved texts.csv");
    QCOMPARE(exported.out, "saved texts exported to " + textsCsv + "\n");
    QCOMPARE(readTestFile(textsCsv),
             QByteArray("\xEF\xBB\xBFname,text\r\nFence,Cedar\r\n"
                        "Roof,\"Tear-off, \"\"all\"\" of it;\r\nNew shingles.\"\r\n"));

    // Into an empty book beside another copy of the program.
    QTemporaryDir other;
    const QString otherProgram = other.filePath("larkspan");
    QVERIFY(QFile::copy(program, otherProgram));
    {
        ProposalBook otherBook(other.filePath("Proposals.db"),
                               other.filePath("Backup/Proposals.db"));
        QVERIFY(otherBook.saveText({"Fence", "Vinyl"}).copyFollowed());
    }
    const Run imported = run(otherProgram, {"--import", csv});
    QCOMPARE(imported.err, QString());
    QCOMPARE(imported.exitCode, 0);
    QCOMPARE(imported.out, QStringLiteral("3 proposals imported\n1 saved text imported\n"
                                          "the saved text \"Fence\" is already in the book "
                                          "with another text; the book's is kept\n"));
    const QList<Proposal> back = everyProposal(other.filePath("Proposals.db"));
    QCOMPARE(back, everyProposal(bookPath()));
    ProposalBook otherBook(other.filePath("Proposals.db"), other.filePath("Backup/Proposals.db"),
                           ProposalBook::Access::ReadOnly);
    QCOMPARE(otherBook.receipts(3),
             (QList<Receipt>{{1, QDate(2026, 12, 16), Currency::fromCents(18750)}}));
    QCOMPARE(otherBook.savedTexts(),
             (QList<ProposalBook::SavedText>{
                 {"Fence", "Vinyl"}, {"Roof", "Tear-off, \"all\" of it;\r\nNew shingles."}}));
    // And written out again, the file is the same, byte for byte.
    const QString again = other.filePath("again.csv");
    QCOMPARE(run(otherProgram, {"--export", again}).exitCode, 0);
    QCOMPARE(readTestFile(again), readTestFile(csv));
}

void FollowUpCommandsTest::nothingIsWrittenOverTheDataFolder_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("refused"); // the file named in the message
    QTest::newRow("an export over the book")
        << QStringList{"--export", "Proposals.db"} << "Proposals.db";
    QTest::newRow("an export as the book's journal")
        << QStringList{"--export", "Backup/Proposals.db-journal"} << "Proposals.db-journal";
    QTest::newRow("a PDF over the profile")
        << QStringList{"--pdf", "BusinessInfo.txt", "--proposal", "1"} << "BusinessInfo.txt";
    QTest::newRow("an export through a link to the book")
        << QStringList{"--export", "elsewhere/book.csv"} << "book.csv";
}

// An export or a PDF file named after the program's own files, or over one of them, is
// refused, run from the data folder or through a link into it; the book stays whole.
void FollowUpCommandsTest::nothingIsWrittenOverTheDataFolder() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, refused);
    {
        ProposalBook book(bookPath(), backupPath());
        Proposal proposal = downAndFinal();
        QVERIFY(book.save(proposal).copyFollowed());
    }
    writeTestFile(folder->filePath("BusinessInfo.txt"), "profile");
    QTemporaryDir elsewhere;
    QVERIFY(QFile::link(bookPath(), elsewhere.filePath("book.csv")));
    arguments.replaceInStrings("elsewhere", elsewhere.path());
    const QByteArray book = readTestFile(bookPath());
    QProcess process;
    process.setWorkingDirectory(folder->path());
    process.start(program, arguments);
    QVERIFY(process.waitForFinished(120000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(process.exitCode(), 1);
    QVERIFY2(err.contains(refused + " is a file of the data folder"), qPrintable(err));
    QCOMPARE(readTestFile(bookPath()), book);
    QCOMPARE(readTestFile(folder->filePath("BusinessInfo.txt")), QByteArray("profile"));
}

// The saved texts' file is named by the program, not the user: a link planted at its name is
// refused, and what it points to stays as it was.
void FollowUpCommandsTest::savedTextsAreNeverWrittenThroughALink() {
    {
        ProposalBook book(bookPath(), backupPath());
        QVERIFY(book.saveText({"Roof", "Tear-off"}).copyFollowed());
    }
    QTemporaryDir exports;
    QTemporaryDir outside;
    const QString precious = outside.filePath("precious.txt");
    writeTestFile(precious, "keep me");
    QVERIFY(QFile::link(precious, exports.filePath("book - saved texts.csv")));
    const Run result = run(program, {"--export", exports.filePath("book.csv")});
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.err.contains("Larkspan does not write through links"), qPrintable(result.err));
    QCOMPARE(readTestFile(precious), QByteArray("keep me"));
}

void FollowUpCommandsTest::anUnusableOfficeServerSettingIsNeverPassedOver_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("--list") << QStringList{"--list"};
    QTest::newRow("--due") << QStringList{"--due"};
    QTest::newRow("--mark") << QStringList{"--mark", "1", "declined"};
    QTest::newRow("--export") << QStringList{"--export", "elsewhere.csv"};
}

// Larkspan.ini names an office server by an address Larkspan cannot use: the commands do not
// fall back to this computer's book as if it were the one meant, and change nothing.
void FollowUpCommandsTest::anUnusableOfficeServerSettingIsNeverPassedOver() {
    QFETCH(QStringList, arguments);
    {
        ProposalBook book(bookPath(), backupPath());
        Proposal proposal = downAndFinal();
        QVERIFY(book.save(proposal).copyFollowed());
    }
    writeTestFile(folder->filePath("Larkspan.ini"),
                  "[Book]\nServer=postgresql://pat:secret@office.example/proposals\n");
    const QByteArray before = readTestFile(bookPath());
    QTemporaryDir elsewhere;
    arguments.replaceInStrings("elsewhere.csv", elsewhere.filePath("book.csv"));
    const Run result = run(program, arguments);
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.out, QString());
    QVERIFY2(result.err.contains("Larkspan.ini names an office server that Larkspan cannot use"),
             qPrintable(result.err));
    QCOMPARE(readTestFile(bookPath()), before);
    QVERIFY(!QFileInfo::exists(elsewhere.filePath("book.csv")));
}

// A file saved by a spreadsheet in Europe: semicolons, Windows-1252, amounts with a decimal
// comma, a formula neutralised.
void FollowUpCommandsTest::importFromASpreadsheet() {
    const QByteArray file = BookCsv::header().join(u';').toUtf8() +
                            "\r\n1;2026-12-15;open;;M\xfcller;'=1+2;;;;;1500,00;;in full;"
                            "2027-01-15 1500,00;Roof;30;;en_US;;;;;;;;;\r\n";
    const QString csv = folder->filePath("spreadsheet.csv");
    writeTestFile(csv, file);
    const Run result = run(program, {"--import", csv});
    QCOMPARE(result.err, QString());
    QCOMPARE(result.exitCode, 0);
    const QList<Proposal> kept = everyProposal(bookPath());
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept[0].customer.name, "Müller");
    QCOMPARE(kept[0].customer.street, "=1+2");
    QCOMPARE(kept[0].price, Currency::fromCents(150000));
}

void FollowUpCommandsTest::importIsAllOrNothing_data() {
    QTest::addColumn<QByteArray>("rows"); // after the header
    QTest::addColumn<QString>("refusal");
    const QByteArray good = "1,2026-12-15,open,,Pat Doe,,,,,,1500.00,,in full,2027-01-15 "
                            "1500.00,Roof,30,,en_US,,,,,,,,\r\n";
    QTest::newRow("a number twice")
        << good + "1,2026-12-16,open,,Sam Roe,,,,,,900.00,,in full,2027-01-15 900.00,Fence,30,,"
                  "en_US,,,,,,,,\r\n"
        << "row 3: proposal 1 is in the file twice (row 2 has it too)";
    QTest::newRow("a bad amount on the last row")
        << good + "2,2026-12-16,open,,Sam Roe,,,,,,nine hundred,,in full,,Fence,30,,en_US,,,,,,,,"
                  "\r\n"
        << "row 3: the price \"nine hundred\" is not an amount";
    QTest::newRow("a quote never closed")
        << good + "2,2026-12-16,open,,\"Sam Roe,,,,,,900.00,,in full,,Fence,30,,en_US,,,,,,,,\r\n"
        << "row 3 (line 3 of the file): a quoted field is never closed";
    QTest::newRow("a plan without its payment")
        << good + "2,2026-12-16,open,,Sam Roe,,,,,,900.00,,in full,,Fence\r\n"
        << "row 3 (proposal 2): a plan in full has one payment, not 0";
    // A text that no page can hold is refused as the proposal form refuses it, measured on
    // the page itself.
    QTest::newRow("a text no page can hold")
        << good + "2,2026-12-16,open,,Sam Roe,,,,,,900.00,,in full,2027-01-15 900.00,\"" +
               QByteArray("Line\r\n").repeated(400) + "\",30,,en_US,,,,,,,,\r\n"
        << "row 3 (proposal 2): the proposal text is";
}

void FollowUpCommandsTest::importIsAllOrNothing() {
    QFETCH(QByteArray, rows);
    QFETCH(QString, refusal);
    {
        ProposalBook book(bookPath(), backupPath());
        Proposal proposal = downAndFinal();
        QVERIFY(book.save(proposal).copyFollowed());
    }
    const QMap<QString, QByteArray> before{{"book", readTestFile(bookPath())},
                                           {"copy", readTestFile(backupPath())}};
    const QString csv = folder->filePath("in.csv");
    writeTestFile(csv, BookCsv::header().join(u',').toUtf8() + "\r\n" + rows);
    const Run result = run(program, {"--import", csv});
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.err.contains(refusal), qPrintable(result.err));
    QCOMPARE(readTestFile(bookPath()), before["book"]);
    QCOMPARE(readTestFile(backupPath()), before["copy"]);
}

LARKSPAN_TEST_MAIN(FollowUpCommandsTest)
#include "tst_follow_up_commands.moc"
