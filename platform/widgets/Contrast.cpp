/*
 * Measures the contrast of two colours from their relative luminance, and moves a colour's
 * lightness towards white or black until it reads on a given background.
 */
#include "Contrast.h"

#include <algorithm>
#include <cmath>

namespace {

double luminance(const QColor& colour) {
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
}

} // namespace

double contrastRatio(const QColor& first, const QColor& second) {
    const double a = luminance(first);
    const double b = luminance(second);
    // The order of the colours does not matter: white and black give 1.05 / 0.05 = 21, equal
    // colours give 1.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor readableOn(const QColor& wanted, const QColor& background, double minimum) {
    if (contrastRatio(wanted, background) >= minimum)
        return wanted;
    const bool lighter =
        contrastRatio(Qt::white, background) >= contrastRatio(Qt::black, background);
    float hue = 0;
    float saturation = 0;
    float lightness = 0;
    float alpha = 1;
    wanted.toHsl().getHslF(&hue, &saturation, &lightness, &alpha);
    // Qt reports a hue of -1 for colours without one.
    if (hue < 0) // a grey
        hue = 0;
    // Lightness moves luminance one way only: the least change that reads, by halving.
    float enough = lighter ? 1.0f : 0.0f;
    float short_ = lightness;
    // enough starts at white or black and moves only to lightnesses that pass. If none passes,
    // that extreme is the result.
    for (int step = 0; step < 24; ++step) {
        const float middle = (enough + short_) / 2;
        if (contrastRatio(QColor::fromHslF(hue, saturation, middle, alpha), background) >= minimum)
            enough = middle;
        else
            short_ = middle;
    }
    return QColor::fromHslF(hue, saturation, enough, alpha).toRgb();
}
