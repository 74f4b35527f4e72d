#include "CommonDialog.h"
#include "ProposalBook.h"
#include "TestSupport.h"
#include "printing/PrintRoutines.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

// The proposal book from the command line: a portable copy of the program in a folder of
// the test's own, with a book written there, run without any display.
namespace {

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

Run run(const QString& program, const QStringList& arguments, const QString& workingFolder = {}) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    // A runtime folder as a login session has it, private to the user.
    static QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workingFolder);
    process.start(program, arguments);
    Run result;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.exitCode = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

QString tool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

Proposal patDoe() {
    Proposal proposal;
    proposal.date = QDate(2026, 12, 15);
    proposal.business.name = "Ace Roofing Co.";
    proposal.customer = {"Pat Doe", "12 Elm Street", "Springfield",
                         "IL",      "62704",         "(217) 555-0100"};
    proposal.body =
        "We hereby propose to furnish the materials and \r\nreplace the roof of the garage.";
    proposal.price = "$1,500.00";
    proposal.validityDays = "30";
    proposal.plan = PaymentPlan::Schedule;
    proposal.payments = {
        {"12/20/2026", "$500.00"}, {"1/15/2027", "$500.00"}, {"2/15/2027", "$500.00"}};
    return proposal;
}

} // namespace

class ProposalCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void listIsTabSeparatedWithoutTheLock();
    void pdfIsThePrintedPageWithTitleAndAuthor();
    void refusalsGoToStandardErrorWithExitOne_data();
    void refusalsGoToStandardErrorWithExitOne();

private:
    std::unique_ptr<ProgramFixture> fixture;
    std::unique_ptr<QTemporaryDir> folder;
    QString program;
};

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
    QVERIFY(QFile::copy(QStringLiteral(LARKSPAN_EXECUTABLE), program));
    ProposalBook book(folder->filePath("Proposals.db"), folder->filePath("Backup/Proposals.db"));
    Proposal first = patDoe();
    first.customer.name = "Jane\r\nCustomer";
    first.price = "$12,000.00";
    book.save(first);
    book.setStatus(first.number, ProposalStatus::Printed);
    Proposal second = patDoe();
    book.save(second);
}

void ProposalCommandsTest::cleanup() {
    folder.reset();
    fixture.reset();
}

void ProposalCommandsTest::listIsTabSeparatedWithoutTheLock() {
    QLockFile running(folder->filePath(".larkspan.lock"));
    QVERIFY(running.tryLock(0));

    const Run result = run(program, {"--list"});

    QCOMPARE(result.err, QString());
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, QStringLiteral("1\t2026-12-15\tJane Customer\t$12,000.00\tprinted\n"
                                        "2\t2026-12-15\tPat Doe\t$1,500.00\tnot printed\n"));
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
    Proposal printed = patDoe();
    printed.number = 2;
    CommonDialog dialog;
    QCOMPARE(PrintProposal(printed, dialog), PrintOutcome::Printed);

    const QString words = tool("pdftotext", {"-bbox", commandPdf, "-"});
    QVERIFY(words.contains(">Pat</word>"));
    QVERIFY(words.contains(">12/15/2026</word>"));
    QVERIFY(words.contains(">2/15/2027</word>"));
    static const QRegularExpression head(QStringLiteral("<head>.*</head>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    QCOMPARE(QString(words).remove(head),
             tool("pdftotext", {"-bbox", printedPdf, "-"}).remove(head));

    const QString info = tool("pdfinfo", {commandPdf});
    QVERIFY2(info.contains(QRegularExpression("Title:\\s+Proposal 2 - Pat Doe\n")),
             qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression("Author:\\s+Ace Roofing Co.\n")), qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression("Pages:\\s+1\n")), qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression("Page size:\\s+612 x 792 pts")), qPrintable(info));
}

void ProposalCommandsTest::refusalsGoToStandardErrorWithExitOne_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("err");

    QTest::newRow("no such proposal") << QStringList{"--pdf", "out.pdf", "--proposal", "9"}
                                      << "larkspan: there is no proposal 9 in the proposal book";
    QTest::newRow("a folder that is not there")
        << QStringList{"--pdf", "missing/out.pdf", "--proposal", "1"}
        << "larkspan: the PDF file %1/missing/out.pdf cannot be written: its folder does not "
           "exist.";
}

void ProposalCommandsTest::refusalsGoToStandardErrorWithExitOne() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, err);

    const Run result = run(program, arguments, folder->path());

    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.out, QString());
    const QString expected = err.contains(QStringLiteral("%1")) ? err.arg(folder->path()) : err;
    QVERIFY2(result.err.startsWith(expected), qPrintable(result.err));
    QVERIFY(!QFileInfo::exists(folder->filePath("out.pdf")));
}

LARKSPAN_TEST_MAIN(ProposalCommandsTest)
#include "tst_proposal_commands.moc"
