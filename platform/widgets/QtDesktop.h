/*
 * Declares the desktop that real users see: its boxes and dialogs are modal, so a call returns
 * only after the user has answered, and it holds no state between calls.
 */
#pragma once

#include "Desktop.h"

class QtDesktop : public Desktop {
public:
    void messageBox(const QString& text, const QString& title) override;
    bool question(const QString& text, const QString& title, DefaultAnswer byDefault) override;
    void showPrintPreview(QPrinter& printer, const std::function<void(QPrinter&)>& paint) override;
    // No value means cancelled; an empty string is an answer.
    std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                    const QString& text) override;
    QString chooseSaveFile(const QString& caption, const QString& proposedPath,
                           const QString& filter) override;
    void beep() override;
    QDate today() override;
    bool choosePrinter(QPrinter& printer,
                       QAbstractPrintDialog::PrintDialogOptions options) override;
    void showHelp(const QString& helpFile, int command, qint32 context) override;
    bool openInternetShortcut(const QString& shortcutPath) override;
    // Asks the event loop to end and returns, so the caller's remaining code still runs.
    void endProgram() override;
};

// The address on the "URL = " line of an internet shortcut's text.
QString internetShortcutAddress(const QString& shortcutText);
