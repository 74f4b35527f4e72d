#include "OptionButton.h"

OptionButton::OptionButton(QWidget* parent, const QString& caption) : QRadioButton(caption, parent) {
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
