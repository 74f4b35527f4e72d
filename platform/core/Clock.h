#pragma once

#include <QDate>

// Today's date as the program sees it: the system's, or the one the desktop seam answers
// (a test fixes it there).
class Clock {
public:
    virtual ~Clock();
    virtual QDate today() = 0;
};

QDate Today();
// Installs the clock that Today asks; nullptr goes back to the system's date.
void installClock(Clock* clock);
