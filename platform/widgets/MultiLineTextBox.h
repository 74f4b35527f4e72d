#pragma once

#include <QPlainTextEdit>

// A multi-line text box. Text() holds its line breaks as CR LF, and the maximum length
// counts a CR LF as two characters, for typed, pasted and input-method text alike. Tab
// moves on to the next control; Alt with a key that no access key took types nothing.
// A box shorter than its text shows the start of it again when the text is replaced
// or shrinks.
class MultiLineTextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit MultiLineTextBox(QWidget* parent);

    QString Text() const;
    void setText(const QString& text);
    // Puts `text` at the cursor (over the selection) as a paste does, line breaks and all,
    // when the whole of it fits the maximum length; otherwise nothing, and false.
    bool insertWhole(const QString& text);
    // How many characters `text` would take beyond the maximum length, 0 when it fits.
    int overflowOf(const QString& text) const;
    // 0: no limit of its own.
    void setMaxLength(int length) { m_maxLength = length; }
    int maxLength() const { return m_maxLength; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    // Characters left before the limit, once the selection has been replaced.
    int room() const;
    // The part of `text` that fits the room left, never half a line break.
    QString fitting(QString text) const;
    void scrollToShowText();
    int m_maxLength = 0;
};
