#pragma once

class QAction;
class QString;

// What a screen reader hears where Qt's own accessibility falls short: a form's window is
// announced as a window (Qt gives a plain top-level widget the role of a filler), a month
// calendar's days by their full dates and its weekday headings by their full names, and a
// menu entry by a spoken name of its own where its caption alone sounds like another's.
// Made once, before the first window: the controls that need it call it themselves.
void installAccessibility();

// What a screen reader calls a menu entry instead of its caption.
void setSpokenName(QAction* entry, const QString& name);
