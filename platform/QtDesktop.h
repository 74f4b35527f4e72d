#pragma once

#include "Desktop.h"

class QtDesktop : public Desktop {
public:
    void messageBox(const QString& text, const QString& title) override;
    void beep() override;
    QDate today() override;
    bool choosePrinter(QPrinter& printer, QAbstractPrintDialog::PrintDialogOptions options) override;
    void showHelp(const QString& helpFile, int command, qint32 context) override;
    bool openInternetShortcut(const QString& shortcutPath) override;
    void endProgram() override;
};

// The address on the "URL = " line of an internet shortcut's text.
QString internetShortcutAddress(const QString& shortcutText);
