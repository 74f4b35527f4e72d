#pragma once

#include "Label.h"
#include "Twips.h"

#include <QString>
#include <type_traits>

// Puts a new control where its design says: object name, position and size in twips.
// A label is fitted to its caption (Label.h).
template <class Control>
Control* place(Control* control, const QString& name, int left, int top, int width, int height) {
    control->setObjectName(name);
    control->setGeometry(twipsRect(left, top, width, height));
    if constexpr (std::is_base_of_v<Label, Control>)
        control->fitCaption();
    return control;
}
