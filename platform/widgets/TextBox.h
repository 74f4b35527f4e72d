#pragma once

#include <QClipboard>
#include <QLineEdit>
#include <functional>
#include <optional>

// A single-line text box. A KeyPress handler sees each character code before the box
// applies it and discards it by setting the code to 0. Pasted text and text that an
// input method commits go through the same handler one character at a time, and are
// then inserted at once; while they are filtered, Text() and TextWithKey() give what
// the box would hold, so a handler sees the text grow as if each character were typed.
// Line breaks and tabs that are pasted or dropped become spaces. Alt with a key that is no
// access key types nothing.
// Alt with a key that no access key took: it types nothing in a text box.
bool typesNothing(const QKeyEvent* event);

class TextBox : public QLineEdit {
    Q_OBJECT
public:
    using KeyPressHandler = std::function<void(int& keyAscii)>;

    explicit TextBox(QWidget* parent);
    void setKeyPress(KeyPressHandler handler);

    // The box's text, including characters that a paste has let through so far.
    QString Text() const;
    // The text once `key` replaces the selection or goes in at the cursor.
    QString TextWithKey(QChar key) const;
    // Replaces the text; during a paste, the text that the paste goes on from. It hides
    // QLineEdit::setText, which a handler must not call directly for that reason.
    void setText(const QString& text);

    // The character code a key press stands for, or -1 for keys without one.
    static int keyAsciiOf(const QKeyEvent* event);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // What a paste or an input method's commit leaves to insert, filtered.
    struct PendingEdit {
        QString before; // the text up to the cursor, the selection taken out
        QString inserted;
        QString after;
        bool replaced = false; // the handler set the whole text
    };
    QString filtered(const QString& incoming);
    void pasteFiltered(QClipboard::Mode mode);
    KeyPressHandler m_keyPress;
    std::optional<PendingEdit> m_pending;
};
