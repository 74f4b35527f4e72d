#include "QtDesktop.h"

#include "HelpWindow.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QUrl>

#include "TextDecoding.h"

void QtDesktop::messageBox(const QString& text, const QString& title) {
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    // A path or a web address in the text can be selected and copied.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    box.exec();
}

bool QtDesktop::question(const QString& text, const QString& title, DefaultAnswer byDefault) {
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(byDefault == DefaultAnswer::Yes ? QMessageBox::Yes : QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void QtDesktop::showPrintPreview(QPrinter& printer, const std::function<void(QPrinter&)>& paint) {
    QPrintPreviewDialog dialog(&printer, QApplication::activeWindow());
    // The preview is for looking: printing and page set-up have their own roads, which
    // keep the proposal book and the page's own set-up.
    for (QAction* action : dialog.findChildren<QAction*>()) {
        const QString text = action->text();
        if (text == QCoreApplication::translate("QPrintPreviewDialog", "Print") ||
            text == QCoreApplication::translate("QPrintPreviewDialog", "Page setup"))
            action->setVisible(false);
    }
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested,
                     [&paint](QPrinter* target) { paint(*target); });
    // A whole page at a readable size: most of the screen's height, a sheet's proportions.
    const QRect screen = dialog.screen()->availableGeometry();
    const int height = screen.height() * 9 / 10;
    dialog.resize(qMin(screen.width(), height * 85 / 100), height);
    dialog.exec();
}

std::optional<QString> QtDesktop::inputBox(const QString& prompt, const QString& title,
                                           const QString& text) {
    bool accepted = false;
    const QString typed = QInputDialog::getText(QApplication::activeWindow(), title, prompt,
                                                QLineEdit::Normal, text, &accepted);
    if (!accepted)
        return std::nullopt;
    return typed;
}

QString QtDesktop::chooseSaveFile(const QString& caption, const QString& proposedPath,
                                  const QString& filter) {
    QFileDialog dialog(QApplication::activeWindow(), caption, proposedPath, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without the proposed name's extension gets it, and the dialog asks
    // before it replaces the file of that full name.
    dialog.setDefaultSuffix(QFileInfo(proposedPath).suffix());
    dialog.selectFile(proposedPath);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void QtDesktop::beep() {
    QApplication::beep();
}

QDate QtDesktop::today() {
    return QDate::currentDate();
}

bool QtDesktop::choosePrinter(QPrinter& printer, QAbstractPrintDialog::PrintDialogOptions options) {
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    dialog.setOptions(options);
    return dialog.exec() == QDialog::Accepted;
}

void QtDesktop::showHelp(const QString& helpFile, int command, qint32 context) {
    HelpWindow::instance().showBook(helpFile, command, context);
}

QString internetShortcutAddress(const QString& shortcutText) {
    for (const QString& line : shortcutText.split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (!trimmed.startsWith(QStringLiteral("URL"), Qt::CaseInsensitive))
            continue;
        const qsizetype equals = trimmed.indexOf(u'=');
        if (equals >= 0 &&
            trimmed.left(equals).trimmed().compare(QStringLiteral("URL"), Qt::CaseInsensitive) == 0)
            return trimmed.mid(equals + 1).trimmed();
    }
    return {};
}

bool QtDesktop::openInternetShortcut(const QString& shortcutPath) {
    QFile file(shortcutPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString address = internetShortcutAddress(decodeFileText(file.readAll()));
    file.close();
    // The address goes to the desktop's opener as one argument; no shell sees it.
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty() && QDesktopServices::openUrl(url);
}

void QtDesktop::endProgram() {
    QCoreApplication::exit(0);
}
