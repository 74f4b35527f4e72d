#pragma once

#include "Label.h"
#include "Twips.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QString>
#include <type_traits>

// Puts a new control where its design says: object name, position and size in twips.
// A label is fitted to its caption (Label.h); an option button or check box is widened
// where its caption needs more room than the design gave it. A frame is called by its own
// title for a screen reader (Qt would give a frame inside another the outer one's title).
template <class Control>
Control* place(Control* control, const QString& name, int left, int top, int width, int height) {
    control->setObjectName(name);
    control->setGeometry(twipsRect(left, top, width, height));
    if constexpr (std::is_base_of_v<Label, Control>)
        control->fitCaption();
    if constexpr (std::is_base_of_v<QRadioButton, Control> || std::is_base_of_v<QCheckBox, Control>)
        control->resize(control->size().expandedTo(QSize(control->sizeHint().width(), 0)));
    if constexpr (std::is_base_of_v<QGroupBox, Control>)
        control->setAccessibleName(control->title());
    return control;
}
