/*
 * Turns the command line into one CommandLine value and carries out those that are answered on the
 * console. parseCommandLine() only decides: it prints nothing and puts the reason for a refusal in
 * the result's error. runConsoleAction() then acts on that value under an application object of
 * its own, answering help, version and data folder itself and handing the book's work to the
 * functions of ProposalCommands. Both halves fill their parser through describe(), so the help
 * text lists the same options that parsing accepts. A value whose action is Start gets no work
 * done here, only status 0.
 */
#include "CommandLine.h"

#include "AppInfo.h"
#include "BookInUse.h"
#include "DataFolder.h"
#include "ProposalBook.h"
#include "ProposalCommands.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace {

// Long names without their dashes, as QCommandLineParser wants them; messages put the "--" in
// front. A new option of the program must also go into the list in conflictIn(), or it is passed
// over there as one of Qt's.
const QString HelpOption = QStringLiteral("help");
const QString VersionOption = QStringLiteral("version");
const QString DataFolderOption = QStringLiteral("data-folder");
const QString CheckStartOption = QStringLiteral("check-start");
const QString ListOption = QStringLiteral("list");
const QString PdfOption = QStringLiteral("pdf");
const QString ProposalOption = QStringLiteral("proposal");
const QString MarkOption = QStringLiteral("mark");
const QString DueOption = QStringLiteral("due");
const QString ExportOption = QStringLiteral("export");
const QString ImportOption = QStringLiteral("import");
const QString SetUpOfficeOption = QStringLiteral("setup-office");

// Qt's own options, which QApplication takes out of the command line; listed so that they
// are not refused here, and hidden from the help text.
const char* const QtOptionsWithValue[] = {
    "platform",        "platformpluginpath", "platformtheme", "plugin",
    "qwindowgeometry", "qwindowicon",        "qwindowtitle",  "session",
    "style",           "stylesheet",         "display",       "geometry"};
// These take no value, so the word after one of them is read as an argument of its own.
const char* const QtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// Fills a parser with every option that is accepted. An option given a value name, such as "file"
// or "N", takes a value; one without is a plain switch.
void describe(QCommandLineParser& parser) {
    parser.setApplicationDescription(
        QStringLiteral("Writes one-page job proposals for a contractor's customers and prints "
                       "them.\nWithout options, starts the program's windows.\nWhere "
                       "Larkspan.ini names an office server ([Book] Server), the book's "
                       "commands use the office book on it (and say so on standard error); a "
                       "Server setting Larkspan cannot use is refused with status 1."));
    // Qt's options are written with one dash ("-platform offscreen").
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Not addHelpOption(): its --help-all would list Qt's options, which are hidden here.
    parser.addOption(QCommandLineOption({HelpOption, QStringLiteral("h"), QStringLiteral("?")},
                                        QStringLiteral("Print this help, and quit.")));
    parser.addOption(QCommandLineOption(
        VersionOption, QStringLiteral("Print the program's name and version, and quit.")));
    parser.addOption(QCommandLineOption(
        DataFolderOption, QStringLiteral("Print the folder that holds the profile and the "
                                         "other data files, and quit.")));
    // Has no action of its own: the action stays Start, and parseCommandLine() sets checkStart
    // beside it.
    parser.addOption(QCommandLineOption(
        CheckStartOption, QStringLiteral("Start to the first window, print its title, and "
                                         "quit: a check that an installation works.")));
    // The columns named here are the ones listProposals() prints, in its order; change both
    // together.
    parser.addOption(QCommandLineOption(
        ListOption, QStringLiteral("Print the kept proposals, one a line, tab-separated: number, "
                                   "date, customer, price, status.")));
    parser.addOption(QCommandLineOption(
        PdfOption, QStringLiteral("Write the proposal given with --proposal as a PDF file."),
        QStringLiteral("file")));
    parser.addOption(QCommandLineOption(ProposalOption,
                                        QStringLiteral("The number of the proposal for --pdf."),
                                        QStringLiteral("N")));
    // The option's value is the number alone. In "--mark 6 accepted" the word "accepted" is left
    // over as a positional argument, which parseCommandLine() picks up.
    parser.addOption(QCommandLineOption(
        MarkOption,
        QStringLiteral("Mark proposal N accepted, declined or open: --mark N accepted; say what "
                       "changed."),
        QStringLiteral("N")));
    // The columns follow the order of the fields in listPaymentsDue().
    parser.addOption(QCommandLineOption(
        DueOption, QStringLiteral("Print the payments due on accepted proposals, one a line, "
                                  "tab-separated: due date, number, customer, amount, days "
                                  "overdue (negative: days until due), currency (USD).")));
    parser.addOption(QCommandLineOption(ExportOption,
                                        QStringLiteral("Write the proposal book as a CSV file."),
                                        QStringLiteral("file")));
    parser.addOption(QCommandLineOption(
        ImportOption,
        QStringLiteral("Read the proposals of a CSV file (as --export writes it) into the book."),
        QStringLiteral("file")));
    parser.addOption(QCommandLineOption(
        SetUpOfficeOption,
        QStringLiteral("Set up the office book on the server that Larkspan.ini names, or bring "
                       "it up to date, as the owner of its database; say what was done.")));
    // The value name makes the parser take the next word with the option. Without it, "offscreen"
    // in "-platform offscreen" would be left as a positional argument and refused as unexpected.
    for (const char* name : QtOptionsWithValue) {
        QCommandLineOption option(QLatin1String(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : QtFlags) {
        QCommandLineOption option{QString::fromLatin1(name)};
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

// The program's own options each ask for one thing, once. What asks for two things at once,
// or names an option twice, is refused rather than half done: empty when neither.
QString conflictIn(const QCommandLineParser& parser) {
    const QStringList own{HelpOption, VersionOption, DataFolderOption, CheckStartOption,
                          ListOption, PdfOption,     ProposalOption,   MarkOption,
                          DueOption,  ExportOption,  ImportOption,     SetUpOfficeOption};
    QStringList seen;  // the program's options, by their long names
    QStringList asked; // what each asks for: --pdf and --proposal ask for one thing together
    // optionNames() gives the names as typed, in their order and with repeats. So "-h --help"
    // arrives as "h" and "help", both become "help", and the second is refused as a repeat.
    for (QString name : parser.optionNames()) {
        if (name == QStringLiteral("h") || name == QStringLiteral("?"))
            name = HelpOption;
        // Skipped before the checks, so Qt's options may be repeated and combined with any of the
        // program's.
        if (!own.contains(name))
            continue; // Qt's own
        // The loop below cannot catch a repeat, because both uses ask for the same thing.
        if (seen.contains(name))
            return QStringLiteral("--%1 is given more than once.").arg(name);
        const QString thing = name == ProposalOption ? PdfOption : name;
        // seen and asked grow together, so index i means the same option in both. With "--proposal
        // 3 --list", asked holds "pdf" and the new thing is "list", and the message names
        // --proposal and --list as they were typed.
        for (qsizetype i = 0; i < asked.size(); ++i)
            if (asked[i] != thing)
                return QStringLiteral("--%1 and --%2 cannot be used together.").arg(seen[i], name);
        seen << name;
        asked << thing;
    }
    return {};
}

} // namespace

// Tests run from the general to the particular: unreadable options, then conflicts, then the one
// action that is asked for. Once conflictIn() has found nothing, at most one action's options are
// set, so the order of the later branches does not choose between actions. When none matches, the
// action stays Start.
CommandLine parseCommandLine(const QStringList& arguments) {
    CommandLine result;
    QCommandLineParser parser;
    describe(parser);
    QString conflict;
    // parse() only reports a failure, such as an unknown option or a missing value; process()
    // would print the message and end the program itself.
    if (!parser.parse(arguments)) {
        result.action = CommandLine::Action::Refuse;
        result.error = parser.errorText();
    } else if (conflict = conflictIn(parser); !conflict.isEmpty()) {
        result.action = CommandLine::Action::Refuse;
        result.error = conflict;
    } else if (parser.isSet(MarkOption)) {
        // This branch stands before the general refusal of positional arguments because --mark is
        // the one option that needs such an argument.
        bool isNumber = false;
        result.proposalNumber = parser.value(MarkOption).toInt(&isNumber);
        // value(0) gives an empty string when the word is missing; the count is checked below.
        // Whether the word is a known status is left to markProposal(), so "--mark 6 paid" ends
        // with status 1, not 2.
        result.statusWord = parser.positionalArguments().value(0);
        result.action = CommandLine::Action::MarkProposal;
        // toInt() gives 0 and a false flag for text such as "6x", while "0" and "-2" are read as
        // numbers and stopped by the range.
        if (!isNumber || result.proposalNumber < 1)
            result.error =
                QStringLiteral("'%1' is not a proposal number.").arg(parser.value(MarkOption));
        else if (parser.positionalArguments().size() != 1)
            result.error = QStringLiteral("--mark N needs one of accepted, declined or open.");
        if (!result.error.isEmpty())
            result.action = CommandLine::Action::Refuse;
    } else if (!parser.positionalArguments().isEmpty()) {
        // A bare word is refused rather than ignored, so "larkspan list" does not start the
        // windows. The first one is named.
        result.action = CommandLine::Action::Refuse;
        result.error =
            QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().first());
    } else if (parser.isSet(HelpOption)) {
        result.action = CommandLine::Action::ShowHelp;
    } else if (parser.isSet(VersionOption)) {
        result.action = CommandLine::Action::ShowVersion;
    } else if (parser.isSet(DataFolderOption)) {
        result.action = CommandLine::Action::ShowDataFolder;
    } else if (parser.isSet(ListOption)) {
        result.action = CommandLine::Action::ListProposals;
    } else if (parser.isSet(DueOption)) {
        result.action = CommandLine::Action::ListPaymentsDue;
    } else if (parser.isSet(SetUpOfficeOption)) {
        result.action = CommandLine::Action::SetUpOffice;
    } else if (parser.isSet(ExportOption) || parser.isSet(ImportOption)) {
        const bool exporting = parser.isSet(ExportOption);
        result.action =
            exporting ? CommandLine::Action::ExportBook : CommandLine::Action::ImportBook;
        result.filePath = parser.value(exporting ? ExportOption : ImportOption);
        // The parser accepts an empty value, as in "--export=", so it is refused here.
        if (result.filePath.isEmpty()) {
            result.error =
                QStringLiteral("%1 needs the name of a file.")
                    .arg(exporting ? QStringLiteral("--export") : QStringLiteral("--import"));
            result.action = CommandLine::Action::Refuse;
        }
    } else if (parser.isSet(PdfOption) || parser.isSet(ProposalOption)) {
        // Entered when either option of the pair is set. An absent --proposal reads as an empty
        // value, so the missing option is tested before the number and gets its own message
        // instead of "'' is not a proposal number".
        bool isNumber = false;
        result.proposalNumber = parser.value(ProposalOption).toInt(&isNumber);
        result.pdfPath = parser.value(PdfOption);
        result.action = CommandLine::Action::WriteProposalPdf;
        if (!parser.isSet(PdfOption))
            result.error = QStringLiteral("--proposal goes with --pdf FILE.");
        else if (result.pdfPath.trimmed().isEmpty())
            result.error = QStringLiteral("--pdf needs the name of the PDF file to write.");
        else if (!parser.isSet(ProposalOption))
            result.error = QStringLiteral("--pdf needs the number of a proposal: --proposal N.");
        else if (!isNumber || result.proposalNumber < 1)
            result.error =
                QStringLiteral("'%1' is not a proposal number.").arg(parser.value(ProposalOption));
        if (!result.error.isEmpty())
            result.action = CommandLine::Action::Refuse;
    }
    // A refused line never counts as a check: "--check-start extra" has become Refuse by now.
    result.checkStart =
        result.action == CommandLine::Action::Start && parser.isSet(CheckStartOption);
    return result;
}

// Needs no application object, so the action can be known before one is made. The program's name
// at index 0 is kept, since parse() expects it and skips it.
CommandLine parseCommandLine(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return parseCommandLine(arguments);
}

int runConsoleAction(const CommandLine& commandLine, int argc, char* argv[]) {
    if (commandLine.action == CommandLine::Action::WriteProposalPdf ||
        commandLine.action == CommandLine::Action::ImportBook) {
        // The page needs the program's fonts and a printer, not a display: a PDF file is
        // made of it, and an import measures each proposal's text on it.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Made only after the variable is set, because QApplication chooses its platform while it
        // is constructed. It refers to argc for as long as it lives, and the parameter outlives
        // it.
        QApplication application(argc, argv);
        QApplication::setApplicationName(App::Title());
        if (commandLine.action == CommandLine::Action::ImportBook)
            return importBook(commandLine.filePath);
        return writeProposalPdf(commandLine.proposalNumber, commandLine.pdfPath);
    }
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(App::Title());
    switch (commandLine.action) {
    case CommandLine::Action::ShowHelp: {
        // Nothing is parsed here; the help text comes from the described options alone.
        QCommandLineParser parser;
        describe(parser);
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    case CommandLine::Action::ShowVersion:
        std::printf("%s %d.%d.%d\n", qPrintable(App::Title()), App::Major(), App::Minor(),
                    App::Revision());
        return 0;
    case CommandLine::Action::ShowDataFolder: {
        const DataFolderPlaces places = dataFolderPlaces();
        const DataFolderChoice choice = decideDataFolder(places);
        // Why a folder is passed over, as the windows would say it at their start.
        if (!choice.notice.isEmpty())
            std::fprintf(stderr, "larkspan: %s\n", qPrintable(choice.notice));
        // An empty folder means that none can be used; the message tells an unset home folder from
        // places that were all unsuitable.
        if (choice.folder.isEmpty()) {
            std::fputs(places.userFolder.isEmpty()
                           ? "larkspan: no folder for the data: the home folder is not set.\n"
                           : "larkspan: no folder can hold the data.\n",
                       stderr);
            return 1;
        }
        // A folder still to be made at the first start must be one that can be made.
        if (!QFileInfo(choice.folder).isDir()) {
            // Climbs to the nearest folder that exists. If the choice is /srv/a/b and only /srv is
            // there, it starts at /srv/a and stops at /srv, whose writability then decides.
            QString existing = QFileInfo(choice.folder).absolutePath();
            while (!QFileInfo(existing).isDir() && existing != QDir::rootPath())
                existing = QFileInfo(existing).absolutePath();
            if (!folderCanBeWritten(existing)) {
                std::fprintf(stderr,
                             "larkspan: the data folder %s cannot be made: %s cannot be written. "
                             "Make sure that you can write to it, then start Larkspan again.\n",
                             qPrintable(QDir::toNativeSeparators(choice.folder)),
                             qPrintable(QDir::toNativeSeparators(existing)));
                return 1;
            }
        }
        // The folder is all that goes to standard output; the remark about the office book goes to
        // standard error, so a script reads just the path.
        std::printf("%s\n", qPrintable(QDir::toNativeSeparators(choice.folder)));
        // Set before ConfiguredServer() is asked, the order that the book commands keep too.
        App::setAppFolder(choice.folder);
        if (const std::optional<ServerBook::ServerAddress> server = ConfiguredServer())
            std::fprintf(stderr, "larkspan: the proposal book is the office book on %s.\n",
                         qPrintable(server->uri()));
        return 0;
    }
    case CommandLine::Action::ListProposals:
        // The book functions report their own errors and return 0 or 1, which is passed on as the
        // exit code.
        return listProposals();
    case CommandLine::Action::MarkProposal:
        return markProposal(commandLine.proposalNumber, commandLine.statusWord);
    case CommandLine::Action::ListPaymentsDue:
        return listPaymentsDue();
    case CommandLine::Action::SetUpOffice:
        return setUpOfficeBook();
    case CommandLine::Action::ExportBook:
        return exportBook(commandLine.filePath);
    case CommandLine::Action::ImportBook:
        return importBook(commandLine.filePath);
    case CommandLine::Action::WriteProposalPdf: // answered above
        break;
    case CommandLine::Action::Refuse:
        std::fprintf(stderr,
                     "larkspan: %s\nUsage: larkspan [--list | --pdf FILE --proposal N | "
                     "--mark N accepted|declined|open | --due | --export FILE | --import FILE | "
                     "--setup-office | --data-folder | --check-start | --version | --help]\nTry "
                     "'larkspan --help' "
                     "for the options.\n",
                     qPrintable(commandLine.error));
        return 2;
    case CommandLine::Action::Start:
        break;
    }
    return 0;
}
