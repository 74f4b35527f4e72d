/*
 * Keeps a label's size, position and accessible name in step with its caption. The constructor
 * sets the text without resizing, so fitCaption has to be called once font and alignment are set.
 */
#include "Label.h"

#include <algorithm>

Label::Label(QWidget* parent, const QString& caption, bool autoSize)
    : QLabel(parent), m_autoSize(autoSize) {
    setTextFormat(Qt::PlainText);
    // A caption starts at the top of its label, whatever the label's height.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setText(caption);
}

void Label::setCaption(const QString& caption) {
    setText(caption);
    if (m_autoSize)
        sizeToCaption();
    updateSpokenName();
}

void Label::setSpokenName(const QString& name) {
    m_spokenName = name;
    updateSpokenName();
}

void Label::updateSpokenName() {
    if (m_spokenName.isEmpty())
        return;
    // With the name "Total" and the caption "12.50" this gives "Total, 12.50".
    setAccessibleName(text().isEmpty() ? m_spokenName
                                       : m_spokenName + QStringLiteral(", ") + text());
}

void Label::sizeToCaption() {
    // A right-aligned label keeps its right edge where it stands.
    const int right = geometry().right();
    resize(sizeHint());
    // From x 100 and width 50, right is 149; at width 30 the label moves to 149 - 30 + 1 = 120.
    if (alignment() & Qt::AlignRight)
        move(right - width() + 1, y());
}

void Label::fitCaption() {
    const QSize needed = sizeHint();
    if (m_autoSize)
        sizeToCaption();
    else if (!wordWrap())
        resize(size().expandedTo(needed));
    else
        resize(width(), std::max(height(), heightForWidth(width())));
}
