/*
 * Carries out the program's requests to the desktop with Qt: message boxes, printer choice, help,
 * web shortcuts and the end of the program. Dialogs take the active window as their parent and
 * block the caller until they are closed.
 */
#include "QtDesktop.h"

#include "HelpWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QUrl>

#include "TextDecoding.h"

void QtDesktop::messageBox(const QString& text, const QString& title) {
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    // A path or a web address in the text can be selected and copied.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    box.exec();
}

void QtDesktop::beep() { QApplication::beep(); }

QDate QtDesktop::today() { return QDate::currentDate(); }

bool QtDesktop::choosePrinter(QPrinter& printer, QAbstractPrintDialog::PrintDialogOptions options) {
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    dialog.setOptions(options);
    // False means the user cancelled, and the caller should not print.
    return dialog.exec() == QDialog::Accepted;
}

void QtDesktop::showHelp(const QString& helpFile, int command, qint32 context) {
    HelpWindow::instance().showBook(helpFile, command, context);
}

// Returns the first match, or an empty string. "url = abc" gives "abc", and trimming also removes
// the CR of a Windows line ending.
QString internetShortcutAddress(const QString& shortcutText) {
    for (const QString& line : shortcutText.split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (!trimmed.startsWith(QStringLiteral("URL"), Qt::CaseInsensitive))
            continue;
        const qsizetype equals = trimmed.indexOf(u'=');
        // The whole key must be URL, so "URLX=abc" is passed over. Only the first equals sign
        // splits, so an address may contain more.
        if (equals >= 0 && trimmed.left(equals).trimmed().compare(QStringLiteral("URL"), Qt::CaseInsensitive) == 0)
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
    // A bare name such as "readme.txt" parses as a valid relative URL, so a scheme is required as
    // well.
    return url.isValid() && !url.scheme().isEmpty() && QDesktopServices::openUrl(url);
}

// Asks the event loop to stop and returns; the caller's remaining code still runs.
void QtDesktop::endProgram() { QCoreApplication::exit(0); }
