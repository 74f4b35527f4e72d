#include "OptionButton.h"

#include <QFocusEvent>

OptionButton::OptionButton(QWidget* parent, const QString& caption)
    : QRadioButton(caption, parent) {
    // A tighter gap between the button and its caption keeps designed captions inside
    // their designed width.
    setStyleSheet(QStringLiteral("QRadioButton { spacing: 2px; }"));
    connect(this, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            emit Click();
    });
}

void OptionButton::setValue(bool selected) {
    if (selected) {
        setChecked(true);
    } else if (isChecked()) {
        // An exclusive group keeps one button selected; lift that for a moment.
        setAutoExclusive(false);
        setChecked(false);
        setAutoExclusive(true);
    }
}

bool OptionButton::isSibling(const QWidget* widget) const {
    const auto* option = qobject_cast<const OptionButton*>(widget);
    return option && option != this && option->parentWidget() == parentWidget();
}

void OptionButton::focusInEvent(QFocusEvent* event) {
    QRadioButton::focusInEvent(event);
    const bool tabbed =
        event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    if (!tabbed || isChecked())
        return;
    for (QObject* child : parentWidget()->children()) {
        auto* option = qobject_cast<OptionButton*>(child);
        if (option && isSibling(option) && option->isChecked() && option->isVisible() &&
            option->isEnabled()) {
            option->setFocus(event->reason());
            return;
        }
    }
}

bool OptionButton::focusNextPrevChild(bool next) {
    // Past the other options of the group, to the next control that takes the focus.
    QWidget* candidate = this;
    for (int guard = 0; guard < 1000; ++guard) {
        candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        if (candidate == this)
            break;
        const bool takesFocus = candidate->isVisible() && candidate->isEnabled() &&
                                (candidate->focusPolicy() & Qt::TabFocus) &&
                                candidate->window() == window() && !candidate->focusProxy();
        if (takesFocus && !isSibling(candidate)) {
            candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return QRadioButton::focusNextPrevChild(next);
}
