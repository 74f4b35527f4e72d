#pragma once

#include <functional>

class QWidget;

// Control events that Qt has no signal for. Each handler runs through Dispatch.
namespace ControlEvents {

// The focus moved from `control` to another control of the program (Tab, a click or
// code). A message box, a dialog, a menu or another application taking the activation
// is not a LostFocus.
void onLostFocus(QWidget* control, std::function<void()> handler);
// A key was released while `control` had the focus.
void onKeyUp(QWidget* control, std::function<void()> handler);

// The mouse wheel turns `control` (a list or a spin box) only while it has the focus;
// a wheel turned over it on the way elsewhere changes nothing.
void wheelOnlyWithFocus(QWidget* control);
// Alt with a key that no access key took types nothing in `control` (an editable list,
// which hands its keys to its text field), as in a text box.
void altTypesNothing(QWidget* control);

} // namespace ControlEvents
