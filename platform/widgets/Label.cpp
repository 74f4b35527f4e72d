#include "Label.h"

#include "Contrast.h"

#include <QApplication>
#include <QEvent>
#include <algorithm>

Label::Label(QWidget* parent, const QString& caption, bool autoSize)
    : QLabel(parent), m_autoSize(autoSize) {
    setTextFormat(Qt::PlainText);
    // A caption starts at the top of its label, whatever the label's height.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_caption = caption;
    setText(caption);
}

void Label::setCaption(const QString& caption) {
    m_caption = caption;
    showCaption();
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
    // The whole caption, also where the label shows it cut short.
    setAccessibleName(m_caption.isEmpty() ? m_spokenName
                                          : m_spokenName + QStringLiteral(", ") + m_caption);
}

void Label::setMaximumCaptionWidth(int pixels) {
    m_maximumCaptionWidth = pixels;
    showCaption();
    if (m_autoSize)
        sizeToCaption();
}

void Label::showCaption() {
    if (m_maximumCaptionWidth <= 0) {
        setText(m_caption);
        return;
    }
    const QMargins margins = contentsMargins();
    const int room = m_maximumCaptionWidth - margins.left() - margins.right() - 2 * margin();
    // No more characters than pixels can show: a huge caption is not laid out whole.
    const QString shown = m_caption.left(std::max(room, 0) + 1);
    setText(fontMetrics().elidedText(shown, Qt::ElideRight, std::max(room, 0)));
}

void Label::sizeToCaption() {
    // A right-aligned label keeps its right edge where it stands.
    const int right = geometry().right();
    QSize size = sizeHint();
    if (m_maximumCaptionWidth > 0)
        size.setWidth(std::min(size.width(), m_maximumCaptionWidth));
    resize(size);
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

void Label::setCaptionColour(const QColor& colour) {
    m_captionColour = colour;
    m_captionColourRole.reset();
    showCaptionColour();
}

void Label::setCaptionColour(QPalette::ColorRole role) {
    m_captionColourRole = role;
    m_captionColour.reset();
    showCaptionColour();
}

void Label::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        showCaptionColour();
}

void Label::showCaptionColour() {
    if (!m_captionColour && !m_captionColourRole)
        return;
    // The colours around the label, not its own: it sets its text colour alone.
    const QPalette around = parentWidget() ? parentWidget()->palette() : QApplication::palette();
    const QColor wanted = m_captionColour ? *m_captionColour : around.color(*m_captionColourRole);
    const QColor shown = readableOn(wanted, around.color(QPalette::Window));
    if (palette().color(QPalette::Active, QPalette::WindowText) == shown &&
        palette().color(QPalette::Inactive, QPalette::WindowText) == shown)
        return; // as it is: also ends the change event that setting it raises
    // A palette that sets the text colour alone; every other colour still follows the window.
    QPalette own;
    own.setColor(QPalette::WindowText, shown);
    setPalette(own);
}
