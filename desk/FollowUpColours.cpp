/*
 * Picks a fixed text colour for a follow-up status, the lighter shade when the palette's Base is
 * dark, and returns nothing for statuses that have no colour.
 */
#include "FollowUpColours.h"

std::optional<QColor> followUpColour(FollowUp followUp, const QPalette& palette) {
    // Lightness runs from 0.0 for black to 1.0 for white.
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
    case FollowUp::NotPrinted:
    case FollowUp::Open:
        break;
    }
    return std::nullopt;
}
