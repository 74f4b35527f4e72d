#pragma once

#include <QPointer>
#include <QWidget>

// Remembers the control that has the focus and gives it back when a modal box or
// dialog has closed. The return is reported as a window activation, so it raises no
// LostFocus anywhere.
class FocusKeeper {
public:
    FocusKeeper();
    ~FocusKeeper();
    FocusKeeper(const FocusKeeper&) = delete;
    FocusKeeper& operator=(const FocusKeeper&) = delete;

private:
    QPointer<QWidget> m_widget;
};
