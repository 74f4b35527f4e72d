#include "Master.h"

#include "AppInfo.h"
#include "Desktop.h"
#include "FileSystem.h"
#include "FileTable.h"
#include "RuntimeError.h"
#include "frmStartup.h"

void ShowHelpTopic(const QString& topic) {
    CommonDialog& dialog = frmStartup.dlgHelp();
    bool isNumber = false;
    const qint32 context = topic.trimmed().toInt(&isNumber);
    if (!isNumber)
        throw RuntimeError(RuntimeError::TypeMismatch);
    dialog.HelpContext = context;
    dialog.HelpCommand = CommonDialog::HELP_CONTEXT;
    dialog.ShowHelp();
}

void ShowHelpContents() {
    CommonDialog& dialog = frmStartup.dlgHelp();
    dialog.HelpCommand = CommonDialog::HELP_FINDER;
    dialog.ShowHelp();
}

void OpenWebPage(const QString& address) {
    const QString shortcut = App::AppPath(QStringLiteral("\\Temp.url"));
    constexpr int shortcutFile = 1;
    FileTable::OpenForOutput(shortcutFile, shortcut);
    FileTable::PrintLine(shortcutFile, QStringLiteral("[InternetShortcut]"));
    FileTable::PrintLine(shortcutFile, QStringLiteral("URL = ") + address);
    FileTable::Close(shortcutFile);
    // The opener has read the shortcut when it returns, so it can go at once.
    desktop().openInternetShortcut(shortcut);
    if (FileExists(shortcut))
        DeleteFile(shortcut);
}

void ShowInvalidDateMessage() { MsgBox(QStringLiteral("Your Calendar Selection is Invalid")); }
