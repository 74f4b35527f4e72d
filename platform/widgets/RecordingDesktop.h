#pragma once

#include "Desktop.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <functional>

// A desktop for tests: message boxes are answered at once and recorded, beeps are
// counted, today is fixed, the printer dialog answers as the test says.
class RecordingDesktop : public Desktop {
public:
    struct Message {
        QString text;
        QString title;
        DefaultAnswer byDefault = DefaultAnswer::Yes; // of a question
    };
    struct HelpRequest {
        QString helpFile;
        int command;
        qint32 context;
    };
    struct OpenedShortcut {
        QString path;
        QByteArray bytes; // the shortcut file as the opener found it
    };
    enum class PrinterAnswer { Cancel, PrintToPdf };

    RecordingDesktop();
    ~RecordingDesktop() override;

    void messageBox(const QString& text, const QString& title) override;
    bool question(const QString& text, const QString& title, DefaultAnswer byDefault) override;
    void showPrintPreview(QPrinter& printer, const std::function<void(QPrinter&)>& paint) override;
    QString chooseSaveFile(const QString& caption, const QString& proposedPath,
                           const QString& filter) override;
    std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                    const QString& text) override;
    void beep() override;
    QDate today() override;
    bool choosePrinter(QPrinter& printer,
                       QAbstractPrintDialog::PrintDialogOptions options) override;
    void showHelp(const QString& helpFile, int command, qint32 context) override;
    bool openInternetShortcut(const QString& shortcutPath) override;
    void endProgram() override;

    QList<Message> messages;
    int beeps = 0;
    QDate todayDate{2026, 12, 15};
    // Runs while a box is "up", before it is answered.
    std::function<void(const Message&)> onMessage;

    // Questions are recorded and answered with `answerYes` (No unless a test says Yes), or
    // by `onQuestion` when set.
    QList<Message> questions;
    bool answerYes = false;
    std::function<bool(const Message&)> onQuestion;

    // The preview paints its page once on its printer, as a preview dialog does when it opens.
    int previews = 0;

    struct SaveRequest {
        QString caption;
        QString proposedPath;
        QString filter;
    };
    QList<SaveRequest> saveRequests;
    // The file name the user "types" in the save dialog; empty cancels it.
    QString saveAnswer;
    // Input boxes are recorded (prompt and title) and answered with these, one a box, in
    // order; none left cancels the box.
    QList<Message> inputBoxes;
    QList<QString> inputAnswers;

    PrinterAnswer printerAnswer = PrinterAnswer::Cancel;
    QString pdfPath;
    int printerDialogs = 0;
    // Runs while the printer dialog is "up", before it is answered.
    std::function<void()> onPrinterDialog;
    QAbstractPrintDialog::PrintDialogOptions lastPrintOptions;
    bool lastCollate = false;

    QList<HelpRequest> helpRequests;
    QList<OpenedShortcut> openedShortcuts;
    // What the opener answers: false stands for a desktop without one (no xdg-open).
    bool openerWorks = true;
    int programEnds = 0;
};
