/*
 * Keeps line breaks as single LF characters inside the editor and turns them into CR LF only in
 * Text(), while lengths count each break as two. The limit rests on room(), which says how much
 * may still come in. Typed keys that do not fit are refused, pasted and input-method text is cut
 * by fitting(), and insertWhole takes all of a text or none. setText does not apply the limit.
 */
#include "MultiLineTextBox.h"

#include "TextBox.h"

#include <QAbstractTextDocumentLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextCursor>
#include <climits>

namespace {
// Length as the box counts it: every line break is CR LF.
int boxLength(const QString& text) {
    // "a", a break and "b" are three characters in the editor and count as four.
    return int(text.size() + text.count(u'\n'));
}
} // namespace

MultiLineTextBox::MultiLineTextBox(QWidget* parent) : QPlainTextEdit(parent) {
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    connect(document(), &QTextDocument::contentsChange, this, [this](int, int removed, int added) {
        // Text that fits the box again is shown from its start.
        const double lines = document()->documentLayout()->documentSize().height();
        // A plain text layout gives its height in lines, not pixels, hence the multiplication by
        // the line spacing.
        if (removed > added && lines * fontMetrics().lineSpacing() <= viewport()->height())
            scrollToShowText();
    });
}

void MultiLineTextBox::scrollToShowText() {
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    ensureCursorVisible();
}

QString MultiLineTextBox::Text() const {
    QString text = toPlainText();
    text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}

void MultiLineTextBox::setText(const QString& text) {
    QString plain = text;
    // Pairs go first; replacing each lone CR before them would turn one CR LF into two breaks.
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    plain.replace(u'\r', u'\n');
    setPlainText(plain);
    moveCursor(QTextCursor::End);
    scrollToShowText();
}

int MultiLineTextBox::room() const {
    if (m_maxLength <= 0)
        return INT_MAX;
    const QString selected = textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n');
    // The selection counts as free because new text replaces it. With a limit of 10, "ab\ncd"
    // takes 6, and selecting "\nc" gives 3 back, so the room is 7. The result is negative when
    // setText has put in more than the limit.
    return m_maxLength - boxLength(toPlainText()) + boxLength(selected);
}

void MultiLineTextBox::keyPressEvent(QKeyEvent* event) {
    if (typesNothing(event)) {
        event->ignore();
        return;
    }
    if (m_maxLength > 0) {
        const bool lineBreak = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        // Enter's own text is a carriage return; as a line feed it is counted as two, so with one
        // character left Enter is refused while a letter still goes in.
        const QString typed = lineBreak ? QStringLiteral("\n") : event->text();
        const bool printable = !typed.isEmpty() && (lineBreak || typed[0].isPrint());
        // A paste key passes through, since insertFromMimeData cuts the text to fit. Backspace and
        // other keys without printable text pass too, so a full box can still be edited.
        if (printable && !event->matches(QKeySequence::Paste) && boxLength(typed) > room()) {
            event->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

bool MultiLineTextBox::canInsertFromMimeData(const QMimeData* source) const {
    return source->hasText();
}

QString MultiLineTextBox::fitting(QString text) const {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    // Line breaks and tabs stay; no other control character (an escape sequence) comes in.
    text.removeIf(
        [](QChar c) { return c.category() == QChar::Other_Control && c != u'\n' && c != u'\t'; });
    int left = room();
    qsizetype keep = 0;
    while (keep < text.size()) {
        const int cost = text[keep] == u'\n' ? 2 : 1;
        // With 3 left, "ab\ncd" keeps "ab": the break needs 2 and only 1 remains. Negative room
        // keeps nothing.
        if (cost > left)
            break;
        left -= cost;
        ++keep;
    }
    return text.left(keep);
}

int MultiLineTextBox::overflowOf(const QString& text) const {
    if (m_maxLength <= 0)
        return 0;
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    plain.replace(u'\r', u'\n');
    return std::max(0, boxLength(plain) - room());
}

bool MultiLineTextBox::insertWhole(const QString& text) {
    if (isReadOnly() || overflowOf(text) > 0)
        return false;
    // The overflow check has passed, so fitting() shortens nothing for the limit here; it only
    // turns breaks into LF and drops control characters.
    textCursor().insertText(fitting(text));
    return true;
}

void MultiLineTextBox::insertFromMimeData(const QMimeData* source) {
    textCursor().insertText(fitting(source->text()));
}

void MultiLineTextBox::inputMethodEvent(QInputMethodEvent* event) {
    if (m_maxLength <= 0 || event->commitString().isEmpty() || isReadOnly()) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    // The commit string may have to be cut, so a new event carries it with the same preedit text,
    // attributes and replacement range.
    QInputMethodEvent limited(event->preeditString(), event->attributes());
    limited.setCommitString(fitting(event->commitString()), event->replacementStart(),
                            event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&limited);
}
