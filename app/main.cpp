#include "BookInUse.h"
#include "CommandLine.h"
#include "DataFolder.h"
#include "Master.h"
#include "ProgramStyle.h"
#include "ProposalBook.h"
#include "StartCheck.h"
#include "Twips.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    const CommandLine commandLine = parseCommandLine(argc, argv);
    if (commandLine.action != CommandLine::Action::Start)
        return runConsoleAction(commandLine, argc, argv);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Larkspan"));
    installProgramStyle();
    // The book's connection goes while Qt SQL is still there: after main returns, its
    // registry of connections is gone before the book would be.
    QObject::connect(&application, &QCoreApplication::aboutToQuit, [] { closeTheBook(); });
    // Ties the windows to the desktop entry, for the taskbar's icon and name.
    QApplication::setDesktopFileName(QStringLiteral("example.quorvane.Larkspan"));
    // The program ends only through QuitApplication, never because a window closed.
    QApplication::setQuitOnLastWindowClosed(false);
    SetProgramIconAfterFirstPaint();
    // Menus, message boxes and dialogs speak in the forms' own face.
    QApplication::setFont(designFont(QStringLiteral("MS Sans Serif"), 8.25));
    if (!useDataFolder())
        return 1;
    if (commandLine.checkStart)
        watchForFirstWindow();
    if (!Main())
        return commandLine.checkStart || StartWasRefused() ? 1 : 0;
    if (commandLine.checkStart)
        quitOnceStarted();
    return QApplication::exec();
}
