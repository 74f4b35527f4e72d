#include "Fonts.h"
#include "Master.h"
#include "Twips.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Larkspan"));
    // The program ends only through QuitApplication, never because a window closed.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/icon.png")));
    installDesignFonts();
    // Menus, message boxes and dialogs speak in the forms' own face.
    QApplication::setFont(designFont(QStringLiteral("MS Sans Serif"), 8.25));
    if (!Main())
        return 0;
    return QApplication::exec();
}
