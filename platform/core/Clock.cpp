/*
 * Gives today's date through a replaceable clock.
 */
#include "Clock.h"

namespace {
// Not owned: it must outlive its installation.
Clock* installed = nullptr;
}

Clock::~Clock() = default;

QDate Today() {
    return installed ? installed->today() : QDate::currentDate();
}

void installClock(Clock* clock) {
    installed = clock;
}
