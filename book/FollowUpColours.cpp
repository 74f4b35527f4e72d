/*
 * Picks a text colour for a proposal's standing that reads well on a light or a dark palette, and
 * measures the contrast of two colours by their luminance.
 */
#include "FollowUpColours.h"

#include <algorithm>
#include <cmath>

namespace {

double channel(double value) {
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& colour) {
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

} // namespace

// The order of the arguments does not matter, since the lighter colour always goes on top: white
// (1) against black (0) gives 1.05 / 0.05 = 21, and a colour against itself gives 1.
double contrastRatio(const QColor& a, const QColor& b) {
    const double lighter = std::max(luminance(a), luminance(b));
    const double darker = std::min(luminance(a), luminance(b));
    return (lighter + 0.05) / (darker + 0.05);
}

std::optional<QColor> followUpColour(FollowUp followUp, const QPalette& palette) {
    const bool dark = palette.color(QPalette::Base).lightnessF() < 0.5;
    switch (followUp) {
    case FollowUp::Accepted:
        return dark ? QColor(0x81, 0xc7, 0x84) : QColor(0x1b, 0x5e, 0x20);
    case FollowUp::Declined:
        return dark ? QColor(0xef, 0x9a, 0x9a) : QColor(0xb7, 0x1c, 0x1c);
    case FollowUp::Expired:
        return dark ? QColor(0xa8, 0xa8, 0xa8) : QColor(0x66, 0x66, 0x66);
    case FollowUp::PrintFailed:
        return dark ? QColor(0xff, 0xb7, 0x4d) : QColor(0x8a, 0x4b, 0x00);
    // These two get no colour of their own: the empty result leaves the table on the palette's
    // text colour.
    case FollowUp::NotPrinted:
    case FollowUp::Open:
        break;
    }
    return std::nullopt;
}
