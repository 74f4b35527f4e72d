#pragma once

#include "Clock.h"

#include <QAbstractPrintDialog>
#include <QDate>
#include <QString>
#include <functional>
#include <optional>

class QPrinter;

// The answer that Enter gives to a question: No where Yes would lose something.
enum class DefaultAnswer { Yes, No };

// The one seam between the program and the outside: message boxes, the beep, today's
// date, the printer dialog, the help viewer, the URL opener and the end of the process.
// Production talks to Qt and the desktop; tests install a RecordingDesktop.
class Desktop : public Clock {
public:
    virtual void messageBox(const QString& text, const QString& title) = 0;
    // A modal question with Yes and No buttons; true for Yes.
    virtual bool question(const QString& text, const QString& title, DefaultAnswer byDefault) = 0;
    virtual void beep() = 0;
    // The modal printer dialog on `printer`; false when the user cancels.
    virtual bool choosePrinter(QPrinter& printer,
                               QAbstractPrintDialog::PrintDialogOptions options) = 0;
    // The preview of the page that `paint` puts on the printer it is handed; modal.
    virtual void showPrintPreview(QPrinter& printer,
                                  const std::function<void(QPrinter&)>& paint) = 0;
    // The file dialog for saving a file, opened on `proposedPath`; empty when the user cancels.
    virtual QString chooseSaveFile(const QString& caption, const QString& proposedPath,
                                   const QString& filter) = 0;
    // A modal box that asks for one line of text, filled with `text`; none when cancelled.
    virtual std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                            const QString& text) = 0;
    // The help viewer on a help book: command 15 shows the contents, 1 the topic `context`.
    virtual void showHelp(const QString& helpFile, int command, qint32 context) = 0;
    // Hands the address in an internet-shortcut file to the user's browser. The file
    // has been read when this returns. False when no browser or opener took the address.
    virtual bool openInternetShortcut(const QString& shortcutPath) = 0;
    virtual void endProgram() = 0;
};

Desktop& desktop();
// Installs a desktop for tests; nullptr goes back to the real one.
void installDesktop(Desktop* replacement);

// The program's ways to speak to the user. A box without a title shows the
// application title; the focus returns where it was when the box closes.
void MsgBox(const QString& text, const QString& title = {});
// A Yes/No question, titled like a message box; true for Yes.
bool AskYesNo(const QString& text, const QString& title = {},
              DefaultAnswer byDefault = DefaultAnswer::Yes);
void Beep();
