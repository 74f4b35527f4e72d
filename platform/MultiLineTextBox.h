#pragma once

#include <QPlainTextEdit>

// A multi-line text box. Text() holds its line breaks as CR LF, and the maximum length
// counts a CR LF as two characters. Tab moves on to the next control.
class MultiLineTextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit MultiLineTextBox(QWidget* parent);

    QString Text() const;
    void setText(const QString& text);
    // 0: no limit of its own.
    void setMaxLength(int length) { m_maxLength = length; }
    int maxLength() const { return m_maxLength; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;

private:
    // Characters left before the limit, once the selection has been replaced.
    int room() const;
    int m_maxLength = 0;
};
