#include "CommandLine.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>

namespace {

using Action = CommandLine::Action;

// The program as built, copied into a folder of the test's own so that it never meets the
// developer's data or a running copy.
QString copyProgram(const QString& folder) {
    QDir().mkpath(folder);
    const QString copy = folder + QStringLiteral("/larkspan");
    if (!QFile::copy(QStringLiteral(LARKSPAN_EXECUTABLE), copy))
        qFatal("cannot copy the program to %s", qPrintable(copy));
    return copy;
}

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the program with no display at all, as on a server or over ssh; `gui` gives it the
// offscreen platform instead.
Run run(const QString& program, const QStringList& arguments, const QString& dataHome,
        bool gui = false) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    if (gui)
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Run result;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.exitCode = process.exitCode();
    result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

} // namespace

class CommandLineTest : public QObject {
    Q_OBJECT
private slots:
    void parsing_data();
    void parsing();
    void consoleAnswersNeedNoDisplay_data();
    void consoleAnswersNeedNoDisplay();
    void dataFolderOfAnInstalledCopyIsTheUsersAndIsNotMadeByAsking();
    void dataFolderIsAnsweredWhileAnotherCopyRuns();
    void checkStartGoesOnThroughContinueWhenAsked();
    void firstStartOfAnInstalledCopyMakesTheDataFolderAndShowsTheSplash();
    void bookCommandsBeforeTheFirstStart();
    void dataFolderThatCannotBeMadeIsTold();
};

void CommandLineTest::parsing_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("checkStart");
    QTest::addColumn<QString>("error");

    QTest::newRow("none") << QStringList() << int(Action::Start) << false << QString();
    QTest::newRow("--help") << QStringList{"--help"} << int(Action::ShowHelp) << false << QString();
    QTest::newRow("-h") << QStringList{"-h"} << int(Action::ShowHelp) << false << QString();
    QTest::newRow("-?") << QStringList{"-?"} << int(Action::ShowHelp) << false << QString();
    QTest::newRow("--data-folder")
        << QStringList{"--data-folder"} << int(Action::ShowDataFolder) << false << QString();
    QTest::newRow("--check-start")
        << QStringList{"--check-start"} << int(Action::Start) << true << QString();
    QTest::newRow("Qt's own options pass")
        << QStringList{"-platform", "offscreen", "-style", "fusion", "-reverse"}
        << int(Action::Start) << false << QString();
    QTest::newRow("Qt's options beside ours")
        << QStringList{"-platform", "offscreen", "--data-folder"} << int(Action::ShowDataFolder)
        << false << QString();
    QTest::newRow("--list") << QStringList{"--list"} << int(Action::ListProposals) << false
                            << QString();
    QTest::newRow("--pdf with its proposal") << QStringList{"--pdf", "out.pdf", "--proposal", "3"}
                                             << int(Action::WriteProposalPdf) << false << QString();
    QTest::newRow("--pdf without --proposal")
        << QStringList{"--pdf", "out.pdf"} << int(Action::Refuse) << false
        << QStringLiteral("--pdf needs the number of a proposal: --proposal N.");
    QTest::newRow("--proposal without --pdf")
        << QStringList{"--proposal", "3"} << int(Action::Refuse) << false
        << QStringLiteral("--proposal goes with --pdf FILE.");
    QTest::newRow("--proposal not a number")
        << QStringList{"--pdf", "out.pdf", "--proposal", "three"} << int(Action::Refuse) << false
        << QStringLiteral("'three' is not a proposal number.");
    QTest::newRow("--proposal 0") << QStringList{"--pdf", "out.pdf", "--proposal", "0"}
                                  << int(Action::Refuse) << false
                                  << QStringLiteral("'0' is not a proposal number.");
    QTest::newRow("unknown option") << QStringList{"--bogus"} << int(Action::Refuse) << false
                                    << QStringLiteral("Unknown option 'bogus'.");
    // Qt's options are not listed, so neither is the option that would list them.
    QTest::newRow("--help-all") << QStringList{"--help-all"} << int(Action::Refuse) << false
                                << QStringLiteral("Unknown option 'help-all'.");
    QTest::newRow("stray argument") << QStringList{"proposal.txt"} << int(Action::Refuse) << false
                                    << QStringLiteral("Unexpected argument 'proposal.txt'.");
    QTest::newRow("--version") << QStringList{"--version"} << int(Action::ShowVersion) << false
                               << QString();
    QTest::newRow("--list with --pdf")
        << QStringList{"--list", "--pdf", "x.pdf", "--proposal", "1"} << int(Action::Refuse)
        << false << QStringLiteral("--list and --pdf cannot be used together.");
    QTest::newRow("--proposal twice")
        << QStringList{"--pdf", "x.pdf", "--proposal", "1", "--proposal", "2"}
        << int(Action::Refuse) << false << QStringLiteral("--proposal is given more than once.");
    QTest::newRow("--list twice") << QStringList{"--list", "--list"} << int(Action::Refuse) << false
                                  << QStringLiteral("--list is given more than once.");
    QTest::newRow("--mark with --due")
        << QStringList{"--mark", "3", "accepted", "--due"} << int(Action::Refuse) << false
        << QStringLiteral("--mark and --due cannot be used together.");
    QTest::newRow("--list with --data-folder")
        << QStringList{"--list", "--data-folder"} << int(Action::Refuse) << false
        << QStringLiteral("--list and --data-folder cannot be used together.");
    QTest::newRow("--help with -h") << QStringList{"--help", "-h"} << int(Action::Refuse) << false
                                    << QStringLiteral("--help is given more than once.");
    QTest::newRow("--version with --help")
        << QStringList{"--version", "--help"} << int(Action::Refuse) << false
        << QStringLiteral("--version and --help cannot be used together.");
    QTest::newRow("--check-start with --list")
        << QStringList{"--check-start", "--list"} << int(Action::Refuse) << false
        << QStringLiteral("--check-start and --list cannot be used together.");
    QTest::newRow("--pdf without a file name")
        << QStringList{"--pdf", "", "--proposal", "1"} << int(Action::Refuse) << false
        << QStringLiteral("--pdf needs the name of the PDF file to write.");
    QTest::newRow("Qt option twice beside ours")
        << QStringList{"-platform", "offscreen", "-platform", "xcb", "--list"}
        << int(Action::ListProposals) << false << QString();
    QTest::newRow("Qt option without its value")
        << QStringList{"-platform"} << int(Action::Refuse) << false
        << QStringLiteral("Missing value after '-platform'.");
}

void CommandLineTest::parsing() {
    QFETCH(QStringList, arguments);
    QFETCH(int, action);
    QFETCH(bool, checkStart);
    QFETCH(QString, error);

    const CommandLine commandLine =
        parseCommandLine(QStringList{QStringLiteral("larkspan")} + arguments);

    QCOMPARE(int(commandLine.action), action);
    QCOMPARE(commandLine.checkStart, checkStart);
    QCOMPARE(commandLine.error, error);
}

void CommandLineTest::consoleAnswersNeedNoDisplay_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    QTest::newRow("--help") << QStringList{"--help"} << 0 << QStringLiteral("--data-folder")
                            << QString();
    // A portable copy in a folder it can write keeps its data there.
    QTest::newRow("--data-folder")
        << QStringList{"--data-folder"} << 0 << QStringLiteral("%1\n") << QString();
    // Without a book there is nothing to list, and looking makes none.
    QTest::newRow("--list") << QStringList{"--list"} << 0 << QString() << QString();
    QTest::newRow("--version") << QStringList{"--version"} << 0
                               << QStringLiteral("Larkspan 1.0.0\n") << QString();
    // A usage error: the usage and status 2, apart from what fails in doing (status 1).
    QTest::newRow("unknown option")
        << QStringList{"--bogus"} << 2 << QString()
        << QStringLiteral("larkspan: Unknown option 'bogus'.\nUsage: larkspan [--list | ");
    QTest::newRow("conflicting options")
        << QStringList{"--list", "--pdf", "x.pdf", "--proposal", "1"} << 2 << QString()
        << QStringLiteral(
               "larkspan: --list and --pdf cannot be used together.\nUsage: larkspan "
               "[--list | --pdf FILE --proposal N | --mark N accepted|declined|open | "
               "--due | --export FILE | --import FILE | --setup-office | --data-folder | "
               "--check-start | "
               "--version | --help]\nTry 'larkspan --help' for the options.\n");
}

void CommandLineTest::consoleAnswersNeedNoDisplay() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);

    QTemporaryDir root;
    const QString programFolder = root.filePath(QStringLiteral("portable"));
    const QString program = copyProgram(programFolder);

    const Run result = run(program, arguments, root.filePath(QStringLiteral("data")));

    QCOMPARE(result.exitCode, exitCode);
    if (out.contains(u'%'))
        QCOMPARE(result.out, out.arg(programFolder));
    else if (out.isEmpty())
        QCOMPARE(result.out, QString());
    else
        QVERIFY2(result.out.contains(out), qPrintable(result.out));
    if (err.isEmpty())
        QCOMPARE(result.err, QString());
    else
        QVERIFY2(result.err.startsWith(err), qPrintable(result.err));
    // No answer touches a folder: no lock, no data folder.
    QCOMPARE(QDir(programFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"larkspan"});
    QVERIFY(!QFileInfo::exists(root.filePath(QStringLiteral("data"))));
}

void CommandLineTest::dataFolderOfAnInstalledCopyIsTheUsersAndIsNotMadeByAsking() {
    QTemporaryDir root;
    const QString program = copyProgram(root.filePath(QStringLiteral("usr/bin")));
    QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("usr/share/larkspan"))));
    const QString dataHome = root.filePath(QStringLiteral("home/.local/share"));

    const Run result = run(program, {QStringLiteral("--data-folder")}, dataHome);

    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, dataHome + QStringLiteral("/Larkspan\n"));
    QVERIFY(!QFileInfo::exists(dataHome));
}

void CommandLineTest::dataFolderIsAnsweredWhileAnotherCopyRuns() {
    QTemporaryDir root;
    const QString programFolder = root.filePath(QStringLiteral("portable"));
    const QString program = copyProgram(programFolder);
    QLockFile running(programFolder + QStringLiteral("/.larkspan.lock"));
    QVERIFY(running.tryLock(0));

    const Run result = run(program, {QStringLiteral("--data-folder")}, root.path());

    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, programFolder + u'\n');
    QVERIFY(running.isLocked());
}

// An installed copy whose user has never started it: a change makes the data folder as the
// first start would and goes on; a reading makes nothing and reads what there is.
void CommandLineTest::bookCommandsBeforeTheFirstStart() {
    QTemporaryDir root;
    const QString program = copyProgram(root.filePath(QStringLiteral("usr/bin")));
    QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("usr/share/larkspan"))));
    const QString dataHome = root.filePath(QStringLiteral("home/.local/share"));
    const QString dataFolder = dataHome + QStringLiteral("/Larkspan");

    Run result = run(program, {QStringLiteral("--list")}, dataHome);
    QCOMPARE(result.err, QString());
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, QString());
    QVERIFY(!QFileInfo::exists(dataHome));

    result =
        run(program, {QStringLiteral("--mark"), QStringLiteral("1"), QStringLiteral("accepted")},
            dataHome);
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.err.contains(QStringLiteral("there is no proposal 1 in the proposal book")),
             qPrintable(result.err));

    const QString csv = root.filePath(QStringLiteral("book.csv"));
    QFile file(csv);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("number,date,status,status date,customer name,customer street,customer city,"
               "customer state,customer zip,customer telephone,price,valid through,plan,payments,"
               "body\r\n7,2026-12-15,open,,Pat Doe,,,,,,1500.00,,in full,2027-01-15 1500.00,"
               "Roof\r\n");
    file.close();
    result = run(program, {QStringLiteral("--import"), csv}, dataHome);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, QStringLiteral("1 proposal imported\n"));
    QVERIFY(QFileInfo(dataFolder + QStringLiteral("/Proposals.db")).isFile());
    result = run(program, {QStringLiteral("--list")}, dataHome);
    QCOMPARE(result.out.section(u'\t', 0, 0), QStringLiteral("7"));
}

// A data folder that cannot be made (the home folder cannot be written) is told, with a
// failure status, not named as if it could be used.
void CommandLineTest::dataFolderThatCannotBeMadeIsTold() {
    QTemporaryDir root;
    const QString program = copyProgram(root.filePath(QStringLiteral("usr/bin")));
    QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("usr/share/larkspan"))));
    // Not even root can make a folder under /proc.
    const Run result = run(program, {QStringLiteral("--data-folder")},
                           QStringLiteral("/proc/larkspan-nowhere/share"));
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.err.contains(QStringLiteral("cannot be made: /proc cannot be written")),
             qPrintable(result.err));
}

void CommandLineTest::firstStartOfAnInstalledCopyMakesTheDataFolderAndShowsTheSplash() {
    QTemporaryDir root;
    const QString program = copyProgram(root.filePath(QStringLiteral("usr/bin")));
    const QString share = root.filePath(QStringLiteral("usr/share/larkspan"));
    QVERIFY(QDir().mkpath(share));
    QFile options(share + QStringLiteral("/ProposalOptions.txt"));
    QVERIFY(options.open(QIODevice::WriteOnly));
    options.close();
    const QString dataHome = root.filePath(QStringLiteral("home/.local/share"));

    const Run result = run(program, {QStringLiteral("--check-start")}, dataHome, true);

    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, QStringLiteral("Larkspan started: Larkspan by Quorvane Co\n"));
    const QString data = dataHome + QStringLiteral("/Larkspan");
    QVERIFY(QFileInfo::exists(data + QStringLiteral("/ProposalOptions.txt")));
    // The lock beside the data is let go when the program ends.
    QVERIFY(!QFileInfo::exists(data + QStringLiteral("/.larkspan.lock")));
    // Nothing was written beside the installed program.
    QCOMPARE(QDir(root.filePath(QStringLiteral("usr/bin")))
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"larkspan"});
}

// The start-up benchmark's way to the next window: Continue pressed as the user would.
void CommandLineTest::checkStartGoesOnThroughContinueWhenAsked() {
    QTemporaryDir root;
    const QString program = copyProgram(root.filePath(QStringLiteral("portable")));
    qputenv("LARKSPAN_CHECK_START_CONTINUE", "1");
    const Run result = run(program, {QStringLiteral("--check-start")}, root.path(), true);
    qunsetenv("LARKSPAN_CHECK_START_CONTINUE");

    QCOMPARE(result.exitCode, 0);
    // No profile yet: Continue leads to the profile form.
    QCOMPARE(result.out, QStringLiteral("Larkspan started: Larkspan by Quorvane Co\n"
                                        "Larkspan continued: Proposal Setup Form\n"));
}

LARKSPAN_TEST_MAIN(CommandLineTest)
#include "tst_command_line.moc"
