/*
 * Takes the desktop's place while the object lives, replying from fields the test sets and logging
 * what was asked. Requests are logged before a hook runs, so a hook already finds its own request
 * in the lists and counters.
 */
#include "RecordingDesktop.h"

#include <QFile>
#include <QPrinter>

RecordingDesktop::RecordingDesktop() {
    installDesktop(this);
}

RecordingDesktop::~RecordingDesktop() {
    // Installs null, not an earlier desktop, as none is remembered.
    installDesktop(nullptr);
}

void RecordingDesktop::messageBox(const QString& text, const QString& title) {
    messages.append({text, title});
    if (onMessage)
        onMessage(messages.back());
}

bool RecordingDesktop::question(const QString& text, const QString& title,
                                DefaultAnswer byDefault) {
    questions.append({text, title, byDefault});
    // The default answer is only recorded; it never decides the reply.
    return onQuestion ? onQuestion(questions.back()) : answerYes;
}

void RecordingDesktop::showPrintPreview(QPrinter& printer,
                                        const std::function<void(QPrinter&)>& paint) {
    ++previews;
    paint(printer);
}

std::optional<QString> RecordingDesktop::inputBox(const QString& prompt, const QString& title,
                                                  const QString&) {
    inputBoxes.append({prompt, title});
    if (inputAnswers.isEmpty())
        return std::nullopt;
    // Answers are used up: with "a" and "b" queued, the third box counts as cancelled.
    return inputAnswers.takeFirst();
}

QString RecordingDesktop::chooseSaveFile(const QString& caption, const QString& proposedPath,
                                         const QString& filter) {
    saveRequests.append({caption, proposedPath, filter});
    return saveAnswer;
}

void RecordingDesktop::beep() {
    ++beeps;
}

QDate RecordingDesktop::today() {
    return todayDate;
}

bool RecordingDesktop::choosePrinter(QPrinter& printer,
                                     QAbstractPrintDialog::PrintDialogOptions options) {
    ++printerDialogs;
    lastPrintOptions = options;
    lastCollate = printer.collateCopies();
    // Runs before the answer is read, so the hook can still change printerAnswer or pdfPath.
    if (onPrinterDialog)
        onPrinterDialog();
    if (printerAnswer == PrinterAnswer::Cancel)
        return false;
    // Accepting turns the caller's printer into a PDF writer; cancelling leaves it untouched.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfPath);
    return true;
}

void RecordingDesktop::showHelp(const QString& helpFile, int command, qint32 context) {
    helpRequests.append({helpFile, command, context});
}

bool RecordingDesktop::openInternetShortcut(const QString& shortcutPath) {
    QFile file(shortcutPath);
    // A shortcut that cannot be opened is still recorded, with empty bytes, and does not affect
    // the result.
    openedShortcuts.append(
        {shortcutPath, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray()});
    return openerWorks;
}

void RecordingDesktop::endProgram() {
    // Only counted, so the test runs on.
    ++programEnds;
}
