#include "CommandLine.h"

#include "AppInfo.h"
#include "DataFolder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <cstdio>

namespace {

const QString HelpOption = QStringLiteral("help");
const QString DataFolderOption = QStringLiteral("data-folder");
const QString CheckStartOption = QStringLiteral("check-start");

// Qt's own options, which QApplication takes out of the command line; listed so that they
// are not refused here, and hidden from the help text.
const char* const QtOptionsWithValue[] = {
    "platform",        "platformpluginpath", "platformtheme", "plugin",
    "qwindowgeometry", "qwindowicon",        "qwindowtitle",  "session",
    "style",           "stylesheet",         "display",       "geometry"};
const char* const QtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

void describe(QCommandLineParser& parser) {
    parser.setApplicationDescription(
        QStringLiteral("Writes one-page job proposals for a contractor's customers and prints "
                       "them.\nWithout options, starts the program's windows."));
    // Qt's options are written with one dash ("-platform offscreen").
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Not addHelpOption(): its --help-all would list Qt's options, which are hidden here.
    parser.addOption(QCommandLineOption({HelpOption, QStringLiteral("h"), QStringLiteral("?")},
                                        QStringLiteral("Print this help, and quit.")));
    parser.addOption(QCommandLineOption(
        DataFolderOption, QStringLiteral("Print the folder that holds the profile and the "
                                         "other data files, and quit.")));
    parser.addOption(QCommandLineOption(
        CheckStartOption, QStringLiteral("Start to the first window, print its title, and "
                                         "quit: a check that an installation works.")));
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

} // namespace

CommandLine parseCommandLine(const QStringList& arguments) {
    CommandLine result;
    QCommandLineParser parser;
    describe(parser);
    if (!parser.parse(arguments)) {
        result.action = CommandLine::Action::Refuse;
        result.error = parser.errorText();
    } else if (!parser.positionalArguments().isEmpty()) {
        result.action = CommandLine::Action::Refuse;
        result.error =
            QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().first());
    } else if (parser.isSet(HelpOption)) {
        result.action = CommandLine::Action::ShowHelp;
    } else if (parser.isSet(DataFolderOption)) {
        result.action = CommandLine::Action::ShowDataFolder;
    }
    result.checkStart = parser.isSet(CheckStartOption);
    return result;
}

CommandLine parseCommandLine(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return parseCommandLine(arguments);
}

int runConsoleAction(const CommandLine& commandLine, int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(App::Title());
    switch (commandLine.action) {
    case CommandLine::Action::ShowHelp: {
        QCommandLineParser parser;
        describe(parser);
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    case CommandLine::Action::ShowDataFolder: {
        const QString folder = chooseDataFolder(dataFolderPlaces());
        if (folder.isEmpty()) {
            std::fputs("larkspan: no folder for the data: the home folder is not set.\n", stderr);
            return 1;
        }
        std::printf("%s\n", qPrintable(QDir::toNativeSeparators(folder)));
        return 0;
    }
    case CommandLine::Action::Refuse:
        std::fprintf(stderr, "larkspan: %s\nTry 'larkspan --help' for the options.\n",
                     qPrintable(commandLine.error));
        return 1;
    case CommandLine::Action::Start:
        break;
    }
    return 0;
}
