#pragma once

#include <QClipboard>
#include <QLineEdit>
#include <functional>

// A single-line text box. A KeyPress handler sees each character code before the box
// applies it and discards it by setting the code to 0; pasted text goes through the
// same handler one character at a time.
class TextBox : public QLineEdit {
    Q_OBJECT
public:
    using KeyPressHandler = std::function<void(int& keyAscii)>;

    explicit TextBox(QWidget* parent);
    void setKeyPress(KeyPressHandler handler);

    // The character code a key press stands for, or -1 for keys without one.
    static int keyAsciiOf(const QKeyEvent* event);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void pasteFiltered(QClipboard::Mode mode);
    KeyPressHandler m_keyPress;
};
