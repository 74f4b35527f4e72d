#pragma once

#include <QLabel>

// A label with a caption of plain text. An auto-sizing label grows and shrinks with
// its caption from its designed top-left corner; a fixed one is never narrower than
// its design caption needs.
class Label : public QLabel {
    Q_OBJECT
public:
    Label(QWidget* parent, const QString& caption, bool autoSize);
    QString Caption() const { return text(); }
    void setCaption(const QString& caption);
    // Sizes an auto-sizing label to its caption and widens a fixed one that is too
    // narrow for it, so that no caption is cut off.
    void fitCaption();

private:
    void sizeToCaption();
    bool m_autoSize;
};
