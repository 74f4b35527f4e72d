#include "Master.h"

#include "AppInfo.h"
#include "Desktop.h"
#include "FileSystem.h"
#include "RuntimeError.h"

void OpenWebPage(const QString& address) {
    const QString shortcut = App::AppPath(QStringLiteral("\\Temp.url"));
    try {
        // Whatever has the shortcut's name goes first and the shortcut is made anew, so a
        // link or a folder planted under that name is never written through.
        RemoveEntry(shortcut);
        WriteNewFile(shortcut,
                     QStringLiteral("[InternetShortcut]\r\nURL = %1\r\n").arg(address).toUtf8());
    } catch (const RuntimeError& failure) {
        MsgBox(failure.message() + QStringLiteral("\n\nThe web page was not opened:\n") + address);
        return;
    }
    // The opener has read the shortcut when it returns, so it can go at once.
    const bool opened = desktop().openInternetShortcut(shortcut);
    RemoveEntry(shortcut);
    if (!opened)
        MsgBox(QStringLiteral("The web page could not be opened: no web browser or other program "
                              "that opens web pages was found.\n\n%1\n\nCopy this address into "
                              "your web browser.")
                   .arg(address));
}
