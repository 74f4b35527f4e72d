#pragma once

#include <QLabel>
#include <optional>

// A label with a caption of plain text. An auto-sizing label grows and shrinks with
// its caption from its designed top-left corner; a fixed one is never narrower than
// its design caption needs.
class Label : public QLabel {
    Q_OBJECT
public:
    Label(QWidget* parent, const QString& caption, bool autoSize);
    QString Caption() const { return m_caption; }
    void setCaption(const QString& caption);
    // An auto-sizing label grows no wider than this; a longer caption is shown cut short
    // with an ellipsis, so that it never runs over its neighbours. Caption() stays whole.
    void setMaximumCaptionWidth(int pixels);
    // Sizes an auto-sizing label to its caption and widens a fixed one that is too
    // narrow for it, so that no caption is cut off.
    void fitCaption();
    // What a screen reader calls the label: this name, followed by the caption when it
    // has one ("Payment 1 date, 12/20/2026"), so that a caption which is only a value
    // is never heard without what it is.
    void setSpokenName(const QString& name);
    // Text in a colour of the design instead of the window's text colour: a fixed one or
    // one of the palette's. It is shown as designed where it has a contrast of 4.5 to 1 with
    // the window behind it, else lighter or darker in its own hue until it has, and again
    // whenever the palette changes (a dark theme, a high-contrast one).
    void setCaptionColour(const QColor& colour);
    void setCaptionColour(QPalette::ColorRole role);

protected:
    void changeEvent(QEvent* event) override;

private:
    void showCaptionColour();
    void sizeToCaption();
    void showCaption();
    void updateSpokenName();
    bool m_autoSize;
    QString m_caption;
    int m_maximumCaptionWidth = 0;
    QString m_spokenName;
    std::optional<QColor> m_captionColour;
    std::optional<QPalette::ColorRole> m_captionColourRole;
};
