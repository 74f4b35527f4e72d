#include "OptionButton.h"

OptionButton::OptionButton(QWidget* parent, const QString& caption) : QRadioButton(caption, parent) {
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
