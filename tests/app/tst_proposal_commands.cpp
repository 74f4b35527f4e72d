/*
 * Runs a copy of the program as a child process with --list, --pdf, --setup-office and
 * --data-folder, and checks the exit code, the two output streams and the files it leaves.
 * Proposals are built from patDoe() and saved through a ProposalBook in this process, then run()
 * starts the program on the same folder and tool() reads the PDF files it writes. The set-up saves
 * two proposals, so one that a test adds to the folder's book gets number 3. Each ProposalBook
 * lives in a block or function that ends before the program is started.
 */
#include "BookTool.h"
#include "CommonDialog.h"
#include "ProposalBook.h"
#include "TestSupport.h"
#include "ThrowawayServer.h"
#include "printing/PrintRoutines.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

// The proposal book from the command line: a portable copy of the program in a folder of
// the test's own, with a book written there, run without any display.
namespace {

// exitCode keeps -1 unless the program ended normally, so a run that never started, hung or
// crashed fails a comparison with 0 as well as one with 1.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Without the display variables the program has to manage with no screen and no platform plug-in
// chosen for it. A relative PDF path among the arguments is resolved against workingFolder; an
// empty one leaves the child in the test's own current folder.
Run run(const QString& program, const QStringList& arguments, const QString& workingFolder = {}) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    // A runtime folder as a login session has it, private to the user.
    static QTemporaryDir runtime;
    // Qt warns on standard error about a runtime folder with wider permissions, and several tests
    // require that stream to be empty. The folder is static, so all runs share one and it lasts
    // until the test process ends.
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workingFolder);
    process.start(program, arguments);
    Run result;
    // waitForFinished() is also false when the program could not be started. One still running
    // after two minutes is killed as process goes out of scope.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.exitCode = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// Gives the tool's standard output, or an empty string when it cannot start, takes over 30 seconds
// or exits with an error. Two failures therefore compare equal: look for an expected word in one
// output before comparing it with another.
QString tool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A proposal that fits on one page, with three payments of 500.00 that add up to the price of
// 1500.00. The number is left alone here, as save() assigns it. Tests change their own copy, but
// many expected texts rest on these values, so a change here has to be followed there.
Proposal patDoe() {
    Proposal proposal;
    proposal.date = QDate(2026, 12, 15);
    proposal.business.name = "Ace Roofing Co.";
    proposal.customer = {"Pat Doe", "12 Elm Street", "Springfield",
                         "IL",      "62704",         "(217) 555-0100"};
    proposal.body =
        "We hereby propose to furnish the materials and \r\nreplace the roof of the garage.";
    // The page writes its dates in this locale: 2027-02-15 becomes 2/15/2027, which the PDF test
    // looks for. The list does not follow it.
    proposal.locale = "en_US";
    proposal.price = Currency::fromCents(150000);
    proposal.validityDays = "30";
    proposal.plan = PaymentPlan::Schedule;
    proposal.payments = {{QDate(2026, 12, 20), Currency::fromCents(50000)},
                         {QDate(2027, 1, 15), Currency::fromCents(50000)},
                         {QDate(2027, 2, 15), Currency::fromCents(50000)}};
    return proposal;
}

} // namespace

// Qt Test calls init() and cleanup() around each test function, and around each row of one with
// data, so no row sees a book that another has changed.
class ProposalCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void listIsTabSeparatedWithoutTheLock();
    void listGivesPlainValuesAndNoControlCharacters();
    void pdfIsThePrintedPageWithTitleAndAuthor();
    void commandsLeaveEveryFileAsItWas_data();
    void commandsLeaveEveryFileAsItWas();
    void refusalsGoToStandardErrorWithExitOne_data();
    void refusalsGoToStandardErrorWithExitOne();
    void theOfficeBookIsReadAndNamed();

private:
    std::unique_ptr<ProgramFixture> fixture;
    // Holds the program's copy and its book. The fixture serves what is printed inside the test
    // process, through its desktop.
    std::unique_ptr<QTemporaryDir> folder;
    QString program;
};

// A skip here passes over the whole class, including the tests that need neither tool.
void ProposalCommandsTest::initTestCase() {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        QSKIP("poppler-utils (pdftotext, pdfinfo) is not installed");
}

// The program's folder is its data folder and holds a book of two proposals, the first
// with a name typed over two lines and printed, the second not printed.
void ProposalCommandsTest::init() {
    fixture = std::make_unique<ProgramFixture>();
    folder = std::make_unique<QTemporaryDir>();
    program = folder->filePath("larkspan");
    // QFile::copy() carries the file permissions over, so the copy can be executed.
    QVERIFY(QFile::copy(QStringLiteral(LARKSPAN_EXECUTABLE), program));
    ProposalBook book(folder->filePath("Proposals.db"), folder->filePath("Backup/Proposals.db"));
    Proposal first = patDoe();
    // The list has to stay one line for each proposal: this line break, two characters long, comes
    // out as a single space.
    first.customer.name = "Jane\r\nCustomer";
    first.price = Currency::fromCents(1200000);
    QVERIFY(book.save(first).copyFollowed());
    // first.number is valid only after save() has filled it in, so the two calls cannot change
    // places.
    QVERIFY(book.setStatus(first.number, ProposalStatus::Printed).copyFollowed());
    Proposal second = patDoe();
    QVERIFY(book.save(second).copyFollowed());
}

void ProposalCommandsTest::cleanup() {
    folder.reset();
    fixture.reset();
}

void ProposalCommandsTest::listIsTabSeparatedWithoutTheLock() {
    // Held until the function returns, so the command has to answer while the lock in its data
    // folder is taken.
    QLockFile running(folder->filePath(".larkspan.lock"));
    QVERIFY(running.tryLock(0));

    const Run result = run(program, {"--list"});

    QCOMPARE(result.err, QString());
    QCOMPARE(result.exitCode, 0);
    // Printed on 2026-12-15 for 30 days: open until 2027-01-14, then expired.
    const QString printed = QDate::currentDate() > QDate(2027, 1, 14) ? QStringLiteral("expired")
                                                                      : QStringLiteral("open");
    // The second proposal has the same date and validity but was not printed, so its state does
    // not depend on the day the test runs.
    QCOMPARE(result.out, QStringLiteral("1\t2026-12-15\tJane Customer\t12000.00\t%1\n"
                                        "2\t2026-12-15\tPat Doe\t1500.00\tnot printed\n")
                             .arg(printed));
}

// The values as values, whatever the page's locale, and a name with an escape sequence
// pasted into it never sends that sequence to the terminal.
void ProposalCommandsTest::listGivesPlainValuesAndNoControlCharacters() {
    {
        ProposalBook book(folder->filePath("Proposals.db"),
                          folder->filePath("Backup/Proposals.db"));
        Proposal german = patDoe();
        german.locale = "de_DE";
        // Each control character becomes one space and the printable rest of the sequence stays.
        // ESC after the blank gives two spaces before "]2;owned", BEL and ESC give two before
        // "[31m", and U+0085, a control character above the ASCII range, gives the one after
        // "GmbH".
        german.customer.name = QStringLiteral("M\u00fcller \x1b]2;owned\x07\x1b[31mGmbH\u0085");
        german.price = Currency::fromCents(485000);
        QVERIFY(book.save(german).copyFollowed());
    }
    const Run result = run(program, {"--list"});
    QCOMPARE(result.exitCode, 0);
    // The output ends with a newline; without SkipEmptyParts the last piece would be empty instead
    // of the line of proposal 3. Its 485000 cents are listed as 4850.00, with a point, although
    // the proposal is German.
    const QString last = result.out.split(u'\n', Qt::SkipEmptyParts).last();
    QCOMPARE(last, QStringLiteral(
                       "3\t2026-12-15\tM\u00fcller  ]2;owned  [31mGmbH \t4850.00\tnot printed"));
}

// The page from the command line is the page that the print job puts in a PDF file:
// every word at the same place.
void ProposalCommandsTest::pdfIsThePrintedPageWithTitleAndAuthor() {
    const QString commandPdf = folder->filePath("from the command line.pdf");
    const Run result = run(program, {"--pdf", commandPdf, "--proposal", "2"});
    QCOMPARE(result.err, QString());
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, QString());

    const QString printedPdf = folder->filePath("printed.pdf");
    fixture->desktop.printerAnswer = RecordingDesktop::PrinterAnswer::PrintToPdf;
    fixture->desktop.pdfPath = printedPdf;
    // Built afresh with the number that the second save in init() received, so the printed page
    // and the one from the command line should show the same data. The fixture's desktop answers
    // the printer dialog with a PDF file.
    Proposal printed = patDoe();
    printed.number = 2;
    CommonDialog dialog;
    QCOMPARE(PrintProposal(printed, dialog), PrintOutcome::Printed);

    // -bbox gives each word with the coordinates of its box, and the final "-" sends the result to
    // standard output, where tool() picks it up. The three checks that follow also prove that the
    // text is not empty.
    const QString words = tool("pdftotext", {"-bbox", commandPdf, "-"});
    QVERIFY(words.contains(">Pat</word>"));
    QVERIFY(words.contains(">12/15/2026</word>"));
    QVERIFY(words.contains(">2/15/2027</word>"));
    // pdftotext puts the document's properties in the head, over several lines, so the dot has to
    // match line ends too. The head is cut from both outputs, leaving the words and their boxes to
    // be compared.
    static const QRegularExpression head(QStringLiteral("<head>.*</head>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    QCOMPARE(QString(words).remove(head),
             tool("pdftotext", {"-bbox", printedPdf, "-"}).remove(head));

    const QString info = tool("pdfinfo", {commandPdf});
    QVERIFY2(info.contains(QRegularExpression("Title:\\s+Proposal 2 - Pat Doe\n")),
             qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression("Author:\\s+Ace Roofing Co.\n")), qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression("Pages:\\s+1\n")), qPrintable(info));
    // US Letter in points: 8.5 x 72 = 612 and 11 x 72 = 792.
    QVERIFY2(info.contains(QRegularExpression("Page size:\\s+612 x 792 pts")), qPrintable(info));
}

// state chooses how the test prepares the book; "sound" has no branch there and keeps the book
// from init(). err is a part of the message, used only in rows with exit code 1.
void ProposalCommandsTest::commandsLeaveEveryFileAsItWas_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("err");
    const QString restore = "start Larkspan to restore it from its copy in the Backup folder";
    QTest::newRow("a sound book") << "sound" << 0 << QString();
    QTest::newRow("a save left half done") << "half done" << 0 << QString();
    QTest::newRow("a book of the first format") << "first format" << 0 << QString();
    QTest::newRow("a damaged book") << "damaged" << 1 << "is damaged: " + restore;
    QTest::newRow("a missing book") << "missing" << 1 << "is missing: " + restore;
    // A file of no bytes is reported as missing, not as damaged.
    QTest::newRow("an empty book") << "empty" << 1 << "is missing: " + restore;
}

// --list and --pdf read the book and write nothing in the data folder, whatever state it is
// in: every file stays byte for byte as it was. A book they cannot read is said to need the
// program, which restores it.
void ProposalCommandsTest::commandsLeaveEveryFileAsItWas() {
    QFETCH(QString, state);
    QFETCH(int, exitCode);
    QFETCH(QString, err);
    const QString book = folder->filePath("Proposals.db");
    if (state == "half done") {
        QVERIFY(leaveSaveHalfDone(folder->path(), book));
    } else if (state == "first format") {
        QVERIFY(QFile::remove(book));
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "first");
        db.setDatabaseName(book);
        QVERIFY(db.open());
        QSqlQuery query(db);
        // This table has no column for the locale and holds the price as formatted text,
        // "$1,500.00". The commands have to read it as it is, since converting the file would show
        // in the comparison below.
        QVERIFY(query.exec("CREATE TABLE proposals (number INTEGER PRIMARY KEY AUTOINCREMENT,"
                           " date TEXT, status TEXT NOT NULL, business_name TEXT,"
                           " business_address1 TEXT, business_address2 TEXT, business_city TEXT,"
                           " business_state TEXT, business_zip TEXT, business_phone TEXT,"
                           " business_fax TEXT, customer_name TEXT, customer_street TEXT,"
                           " customer_city TEXT, customer_state TEXT, customer_zip TEXT,"
                           " customer_telephone TEXT, body TEXT, price TEXT, validity_days TEXT,"
                           " plan TEXT NOT NULL)"));
        QVERIFY(query.exec("CREATE TABLE payments (number INTEGER NOT NULL, slot INTEGER NOT NULL,"
                           " date TEXT, amount TEXT, PRIMARY KEY (number, slot))"));
        QVERIFY(query.exec("INSERT INTO proposals (number, date, status, customer_name, price,"
                           " validity_days, plan) VALUES (1, '2026-12-15', 'printed', 'Pat Doe',"
                           " '$1,500.00', '30', 'in full')"));
        db.close();
        // removeDatabase() expects that no QSqlDatabase object still refers to the connection, so
        // db is emptied first; otherwise Qt warns that the connection is still in use.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("first");
    } else if (state == "damaged") {
        // 8 bytes repeated 500 times make 4000 bytes that do not start with SQLite's header: a
        // file with content that is no database.
        writeTestFile(book, QByteArray("damaged\n").repeated(500));
    } else if (state == "missing") {
        QVERIFY(QFile::remove(book));
    } else if (state == "empty") {
        writeTestFile(book, QByteArray());
    }
    // Taken after the state is prepared and before the first run. The map goes from file to
    // content, so a file added or removed shows up as well as a changed one.
    const QMap<QString, QByteArray> before = filesBelow(folder->path());
    // Outside the data folder, where the PDF would itself count as a new file.
    const QString pdf = QDir::temp().filePath("larkspan-command-test.pdf");
    for (const QStringList& arguments :
         {QStringList{"--list"}, QStringList{"--pdf", pdf, "--proposal", "1"}}) {
        const Run result = run(program, arguments);
        QCOMPARE(result.exitCode, exitCode);
        if (exitCode == 0)
            QCOMPARE(result.err, QString());
        else
            QVERIFY2(result.err.contains(err), qPrintable(result.err));
        QCOMPARE(filesBelow(folder->path()), before);
    }
    // size() is 0 for a file that does not exist, so this also checks that the PDF was made.
    if (exitCode == 0)
        QVERIFY(QFileInfo(pdf).size() > 1000);
    QFile::remove(pdf);
}

// Qt Test calls this before init(), when folder does not exist yet. An expected text that names
// the folder has %1 in its place, and the test fills it in.
void ProposalCommandsTest::refusalsGoToStandardErrorWithExitOne_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("err");

    QTest::newRow("no such proposal") << QStringList{"--pdf", "out.pdf", "--proposal", "9"}
                                      << "larkspan: there is no proposal 9 in the proposal book";
    QTest::newRow("a folder that is not there")
        << QStringList{"--pdf", "missing/out.pdf", "--proposal", "1"}
        << "larkspan: the PDF file %1/missing/out.pdf cannot be written: its folder does not "
           "exist.";
    // Proposal 3 is kept with a text too long for any page.
    QTest::newRow("a text too long for the page")
        << QStringList{"--pdf", "out.pdf", "--proposal", "3"}
        << "larkspan: proposal 3 cannot be written as a PDF file. The proposal text is ";
}

void ProposalCommandsTest::refusalsGoToStandardErrorWithExitOne() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, err);
    {
        // Saved for every row, though only the last one asks for it; it follows the two from
        // init() and so becomes number 3.
        ProposalBook book(folder->filePath("Proposals.db"),
                          folder->filePath("Backup/Proposals.db"));
        Proposal tooLong = patDoe();
        for (int line = 1; line <= 200; ++line)
            tooLong.body += QStringLiteral("\r\nLine %1").arg(line);
        QVERIFY(book.save(tooLong).copyFollowed());
    }

    // Running in the data folder makes "out.pdf" land where the last check looks for it, and gives
    // "missing/out.pdf" the full path that the message is expected to show.
    const Run result = run(program, arguments, folder->path());

    QCOMPARE(result.exitCode, 1);
    // Only the row for proposal 3 has this argument. Its message is checked from both ends: the
    // start against err below, the end here, with any number of lines accepted between them.
    if (arguments.contains("3"))
        QVERIFY2(result.err.contains(QRegularExpression(
                     " \\d+ lines too long for the page\\. Open it in the program \\(File / "
                     "Proposals, Open\\) to shorten it\\.\n$")),
                 qPrintable(result.err));
    QCOMPARE(result.out, QString());
    // QString::arg() prints a warning when the text has no place marker, so it is called only for
    // the row that has one.
    const QString expected = err.contains(QStringLiteral("%1")) ? err.arg(folder->path()) : err;
    QVERIFY2(result.err.startsWith(expected), qPrintable(result.err));
    // A refused command must not leave a partly written PDF behind.
    QVERIFY(!QFileInfo::exists(folder->filePath("out.pdf")));
}

// Where Larkspan.ini names an office server, the commands read the office book and say so
// on standard error, stdout staying as a script reads it; a server that cannot be reached
// is said, with status 1.
void ProposalCommandsTest::theOfficeBookIsReadAndNamed() {
    ThrowawayServer server;
    if (!server.skipReason().isEmpty())
        QSKIP(qPrintable(server.skipReason()));
    QVERIFY(server.isRunning());
    QVERIFY(server.createDatabase("office"));
    const ServerBook::ServerAddress address = server.address("office");
    writeTestFile(folder->filePath("Larkspan.ini"),
                  QStringLiteral("[Book]\nServer=%1\n").arg(address.uri()).toUtf8());
    // Before its owner sets it up there is no book to read, and the way on is said; setting
    // it up says what it made.
    const Run before = run(program, {"--list"});
    QCOMPARE(before.exitCode, 1);
    QVERIFY2(before.err.contains("there is no office book yet in the database office") &&
                 before.err.contains("larkspan --setup-office"),
             qPrintable(before.err));
    const Run setUp = run(program, {"--setup-office"});
    QCOMPARE(setUp.exitCode, 0);
    QVERIFY2(setUp.out.contains("The office book has been set up in the database office"),
             qPrintable(setUp.out + setUp.err));
    {
        // Saves straight into the server's book. The block ends this connection before the program
        // is run on the same database.
        ProposalBook office(address);
        Proposal proposal = patDoe();
        proposal.customer.name = "Office Customer";
        QVERIFY(office.save(proposal).copyFollowed());
    }
    writeTestFile(folder->filePath("Larkspan.ini"),
                  QStringLiteral("[Book]\nServer=%1\n").arg(address.uri()).toUtf8());

    const Run list = run(program, {"--list"});
    QCOMPARE(list.exitCode, 0);
    QVERIFY2(list.out.startsWith("1\t2026-12-15\tOffice Customer\t1500.00\t"),
             qPrintable(list.out));
    // One line only: the two proposals in the folder's own Proposals.db must not be mixed into the
    // office list.
    QCOMPARE(list.out.count('\n'), 1);
    // The whole of standard error is compared, so any further notice on this stream fails the
    // test.
    QCOMPARE(list.err, QStringLiteral("larkspan: the proposal book is the office book on %1.\n")
                           .arg(address.uri()));
    const Run where = run(program, {"--data-folder"});
    QCOMPARE(where.exitCode, 0);
    QVERIFY(where.err.contains(address.uri()));

    // Larkspan.ini still names the server, and the folder still holds a readable book of its own.
    // The command has to fail with nothing on standard output instead of listing that local book
    // as if it were the office's.
    QVERIFY(server.stop());
    const Run away = run(program, {"--list"});
    QCOMPARE(away.exitCode, 1);
    QVERIFY2(away.err.contains("The office book cannot be reached: the server does not answer"),
             qPrintable(away.err));
    QCOMPARE(away.out, QString());
}

LARKSPAN_TEST_MAIN(ProposalCommandsTest)
#include "tst_proposal_commands.moc"
