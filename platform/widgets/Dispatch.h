#pragma once

#include <functional>

// Every event handler runs through here. A RuntimeError that reaches the outermost
// handler is shown as "Run-time error 'N':" and that action is abandoned; the program
// goes on. Handlers raised from inside another handler pass failures outwards.
namespace Dispatch {

void run(const std::function<void()>& handler);

// Runs one step of a handler whose failure is shown at once and must not end the
// handler around it; false when it failed.
bool runShowingFailure(const std::function<void()>& step);

// A handler for a Qt signal that takes no arguments from it.
template <class Object> auto handler(Object* object, void (Object::*method)()) {
    return [object, method] { run([&] { (object->*method)(); }); };
}

} // namespace Dispatch
