/*
 * Extends existing widgets from outside, through event filters instead of subclasses. Each public
 * function creates a filter object that installs itself on the control and becomes its child, so
 * it lives exactly as long as the control. An event hook only observes and lets the event
 * continue, while a gate swallows the events it refuses.
 */
#include "ControlEvents.h"

#include "Dispatch.h"
#include "TextBox.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QWidget>

namespace ControlEvents {

namespace {

class EventHook : public QObject {
public:
    EventHook(QWidget* control, QEvent::Type type, std::function<void()> handler)
        : QObject(control), m_type(type), m_handler(std::move(handler)) {
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Filters see an event before its receiver does, so the handler runs before the control
        // has processed the event itself.
        if (event->type() == m_type && watched == parent() && raises(event))
            Dispatch::run(m_handler);
        return false;
    }

private:
    static bool raises(QEvent* event) {
        if (event->type() == QEvent::FocusOut) {
            switch (static_cast<QFocusEvent*>(event)->reason()) {
            case Qt::ActiveWindowFocusReason:
            case Qt::PopupFocusReason:
            case Qt::MenuBarFocusReason:
                return false;
            default:
                return true;
            }
        }
        // A key held down can send releases marked as auto-repeat; skipping them leaves one call,
        // for the release that ends the press.
        if (event->type() == QEvent::KeyRelease)
            return !static_cast<QKeyEvent*>(event)->isAutoRepeat();
        return true;
    }

    QEvent::Type m_type;
    std::function<void()> m_handler;
};

// The control or a part of it (the text field of an editable list) has the focus.
bool holdsFocus(const QWidget* control) {
    const QWidget* focused = QApplication::focusWidget();
    // An editable list gives the focus to its inner field, so comparing with the control alone
    // would block the wheel while the user types there.
    return focused && (focused == control || control->isAncestorOf(focused));
}

class WheelGate : public QObject {
public:
    explicit WheelGate(QWidget* control) : QObject(control) { control->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Wheel && watched == parent() &&
            !holdsFocus(static_cast<QWidget*>(watched))) {
            // Returning true keeps the wheel from the control; the ignored state lets Qt offer it
            // to the parent, so a surrounding scroll area can still move.
            event->ignore();
            return true;
        }
        return false;
    }
};

// Alt with a key that no access key took reaches the control as a key that types.
class AltKeyGate : public QObject {
public:
    explicit AltKeyGate(QWidget* control) : QObject(control) { control->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && typesNothing(static_cast<QKeyEvent*>(event))) {
            // Ignored as well as filtered, so the key can still travel on to the parent widgets.
            event->ignore();
            return true;
        }
        return false;
    }
};

} // namespace

void altTypesNothing(QWidget* control) {
    new AltKeyGate(control);
}

void wheelOnlyWithFocus(QWidget* control) {
    control->setFocusPolicy(Qt::StrongFocus); // the wheel gives no focus either
    new WheelGate(control);
}

void onLostFocus(QWidget* control, std::function<void()> handler) {
    new EventHook(control, QEvent::FocusOut, std::move(handler));
}

void onKeyUp(QWidget* control, std::function<void()> handler) {
    new EventHook(control, QEvent::KeyRelease, std::move(handler));
}

} // namespace ControlEvents
