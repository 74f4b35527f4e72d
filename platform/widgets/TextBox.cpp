/*
 * Puts typed, pasted and input method text through one handler, a character code at a time, before
 * QLineEdit takes it. A key press asks the handler once and is then swallowed, replaced or passed
 * on; pastes and commits go through filtered(), which returns the surviving characters for a
 * single insertion. While filtered() runs its loop, m_pending stands in for the widget's text, and
 * Text(), TextWithKey() and setText() work on it instead.
 */
#include "TextBox.h"

#include "Dispatch.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

namespace {
// A one-line box takes a pasted line break or tab as one space, and no other control
// character (an escape sequence pasted from a terminal).
QString asOneLine(QString text) {
    // The pair goes first: "a\r\nb" gives one space, where the loop below would give two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (QChar& c : text) {
        if (c == u'\r' || c == u'\n' || c == u'\t' || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = u' ';
    }
    // Must follow the loop: tab, CR and LF are control characters too, and would vanish here
    // instead of becoming spaces.
    text.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    return text;
}
} // namespace

bool typesNothing(const QKeyEvent* event) {
    // Alt with a letter that no access key took; Ctrl+Alt is AltGr on some keyboards.
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    return (modifiers & Qt::AltModifier) && !(modifiers & Qt::ControlModifier) &&
           !event->text().isEmpty();
}

TextBox::TextBox(QWidget* parent) : QLineEdit(parent) {}

void TextBox::setKeyPress(KeyPressHandler handler) {
    m_keyPress = std::move(handler);
    // Drops do not pass through filtered(), so a box with a handler refuses them; setting an empty
    // handler lets them in again.
    setAcceptDrops(!m_keyPress);
}

QString TextBox::Text() const {
    if (!m_pending)
        return text();
    return m_pending->before + m_pending->inserted + m_pending->after;
}

QString TextBox::TextWithKey(QChar key) const {
    if (m_pending)
        return m_pending->before + m_pending->inserted + key + m_pending->after;
    QString result = text();
    // With "23" selected in "1234", key 5 gives "154".
    if (hasSelectedText())
        return result.replace(selectionStart(), selectedText().size(), key);
    return result.insert(cursorPosition(), key);
}

void TextBox::setText(const QString& text) {
    if (m_pending) {
        // The widget stays as it is until filtered() has finished; characters let through earlier
        // are dropped, and later ones follow the new text.
        m_pending = PendingEdit{text, QString(), QString(), true};
        return;
    }
    QLineEdit::setText(text);
}

int TextBox::keyAsciiOf(const QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Delete:
        return -1; // an editing key, like the arrows
    default:
        break;
    }
    const QString text = event->text();
    // Arrows carry no text, and a character beyond 16 bits arrives as two units; neither has a
    // single code.
    if (text.size() != 1 || text[0].unicode() == 0x7F)
        return -1;
    return text[0].unicode();
}

void TextBox::keyPressEvent(QKeyEvent* event) {
    if (typesNothing(event)) {
        event->ignore();
        return;
    }
    // Caught even without a handler, so that pasted line breaks still become spaces.
    if (event->matches(QKeySequence::Paste)) {
        pasteFiltered(QClipboard::Clipboard);
        event->accept();
        return;
    }
    if (m_keyPress) {
        // Editing commands that type nothing are not characters for the handler.
        const bool command =
            event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut) ||
            event->matches(QKeySequence::SelectAll) || event->matches(QKeySequence::Undo) ||
            event->matches(QKeySequence::Redo);
        const int original = command ? -1 : keyAsciiOf(event);
        if (original >= 0) {
            // The handler changes this copy: 97 set to 65 inserts "A" for "a", 0 drops the key,
            // and an unchanged code leaves the key to QLineEdit.
            int code = original;
            Dispatch::run([&] { m_keyPress(code); });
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

QString TextBox::filtered(const QString& incoming) {
    QString text = asOneLine(incoming);
    if (!m_keyPress)
        return text;
    QString before = QLineEdit::text();
    qsizetype cursor = cursorPosition();
    // insert() will replace the selection, so it is taken out here too: "1234" with "23" selected
    // splits into "1" and "4".
    if (hasSelectedText()) {
        cursor = selectionStart();
        before.remove(cursor, selectedText().size());
    }
    m_pending = PendingEdit{before.left(cursor), QString(), before.mid(cursor), false};
    for (QChar c : text) {
        int code = c.unicode();
        Dispatch::run([&] { m_keyPress(code); });
        if (code != 0)
            m_pending->inserted += QChar(code);
    }
    const PendingEdit pending = *m_pending;
    // Ended before the widget changes, so that slots run by its signals read the real text.
    m_pending.reset();
    if (pending.replaced) {
        // The handler started the text afresh; what it let through follows.
        QLineEdit::setText(pending.before);
        setCursorPosition(int(pending.before.size()));
    }
    return pending.inserted;
}

void TextBox::pasteFiltered(QClipboard::Mode mode) {
    if (isReadOnly())
        return;
    const QString pasted = filtered(QApplication::clipboard()->text(mode));
    // insert() deletes the selection even for an empty string, so a paste that leaves nothing must
    // not reach it.
    if (!pasted.isEmpty())
        insert(pasted); // once, so that a long paste costs its length
}

void TextBox::inputMethodEvent(QInputMethodEvent* event) {
    if (event->commitString().isEmpty() || isReadOnly()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    // The composition text goes on unfiltered, since it is not yet part of the box's text.
    QInputMethodEvent filteredEvent(event->preeditString(), event->attributes());
    filteredEvent.setCommitString(filtered(event->commitString()), event->replacementStart(),
                                  event->replacementLength());
    QLineEdit::inputMethodEvent(&filteredEvent);
}

// Only boxes without a KeyPress handler take drops; dropped text is one line like pasted text.
void TextBox::dropEvent(QDropEvent* event) {
    if (!event->mimeData()->hasText()) {
        QLineEdit::dropEvent(event);
        return;
    }
    QMimeData oneLine;
    oneLine.setText(asOneLine(event->mimeData()->text()));
    QDropEvent filteredEvent(event->position(), event->possibleActions(), &oneLine,
                             event->buttons(), event->modifiers(), event->type());
    filteredEvent.setDropAction(event->dropAction());
    QLineEdit::dropEvent(&filteredEvent);
    // The drag's source learns the outcome from the original event, for instance whether text was
    // moved or copied.
    event->setDropAction(filteredEvent.dropAction());
    event->setAccepted(filteredEvent.isAccepted());
}

void TextBox::mouseReleaseEvent(QMouseEvent* event) {
    // QLineEdit would paste the selection itself, past the handler.
    if (event->button() == Qt::MiddleButton) {
        pasteFiltered(QClipboard::Selection);
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void TextBox::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    {
        for (QAction* action : menu->actions()) {
            if (action->objectName() == QStringLiteral("edit-paste")) {
                // Without this the stock paste would run as well, unfiltered.
                disconnect(action, &QAction::triggered, nullptr, nullptr);
                connect(action, &QAction::triggered, this,
                        [this] { pasteFiltered(QClipboard::Clipboard); });
            }
        }
    }
    menu->popup(event->globalPos());
}
