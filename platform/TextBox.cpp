/*
 * A line edit that can show each typed character to a handler, which may accept, replace or refuse
 * it. Without a handler it behaves as a plain QLineEdit. With one, typing goes through
 * keyPressEvent, while the paste shortcut, the middle mouse button and the context menu's paste go
 * through pasteFiltered, so text from the clipboard meets the same handler.
 */
#include "TextBox.h"

#include "Dispatch.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

TextBox::TextBox(QWidget* parent) : QLineEdit(parent) {}

void TextBox::setKeyPress(KeyPressHandler handler) {
    m_keyPress = std::move(handler);
    // Dropped text would bypass the handler, so drops are off while one is set. Setting an empty
    // handler turns them on again.
    setAcceptDrops(!m_keyPress);
}

int TextBox::keyAsciiOf(const QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Delete: return -1; // an editing key, like the arrows
    default: break;
    }
    const QString text = event->text();
    // Keys that type nothing, or more than one UTF-16 unit, have no code and are not shown to the
    // handler.
    if (text.size() != 1 || text[0].unicode() == 0x7F)
        return -1;
    return text[0].unicode();
}

void TextBox::keyPressEvent(QKeyEvent* event) {
    if (m_keyPress) {
        if (event->matches(QKeySequence::Paste)) {
            pasteFiltered(QClipboard::Clipboard);
            event->accept();
            return;
        }
        // Editing commands that type nothing are not characters for the handler.
        const bool command = event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut) ||
                             event->matches(QKeySequence::SelectAll) || event->matches(QKeySequence::Undo) ||
                             event->matches(QKeySequence::Redo);
        const int original = command ? -1 : keyAsciiOf(event);
        if (original >= 0) {
            int code = original;
            Dispatch::run([&] { m_keyPress(code); });
            // Zero swallows the key. If 97 (a) comes back as 65, "A" is inserted here; an
            // unchanged code falls through to QLineEdit, so Backspace and Enter still do their
            // usual work.
            if (code == 0) {
                event->accept();
                return;
            }
            if (code != original) {
                insert(QString(QChar(code)));
                return;
            }
        }
    }
    QLineEdit::keyPressEvent(event);
}

void TextBox::pasteFiltered(QClipboard::Mode mode) {
    // insert() works from code even on a read-only box, so the check is made here.
    if (isReadOnly())
        return;
    const QString pasted = QApplication::clipboard()->text(mode);
    for (QChar c : pasted) {
        int code = c.unicode();
        Dispatch::run([&] { m_keyPress(code); });
        // The first character accepted replaces the selection; if the handler refuses them all,
        // the selection stays.
        if (code != 0)
            insert(QString(QChar(code)));
    }
}

void TextBox::mouseReleaseEvent(QMouseEvent* event) {
    if (m_keyPress && event->button() == Qt::MiddleButton) {
        pasteFiltered(QClipboard::Selection);
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void TextBox::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (m_keyPress) {
        for (QAction* action : menu->actions()) {
            if (action->objectName() == QStringLiteral("edit-paste")) {
                // Qt's own paste is disconnected first, or the text would also go in unfiltered.
                disconnect(action, &QAction::triggered, nullptr, nullptr);
                connect(action, &QAction::triggered, this, [this] { pasteFiltered(QClipboard::Clipboard); });
            }
        }
    }
    // popup() returns at once, so the menu deletes itself when it closes.
    menu->popup(event->globalPos());
}
