#pragma once

#include <QColor>

// The contrast of two colours as the web's accessibility guidelines measure it: from 1
// (the same) to 21 (black on white). Text needs 4.5 to be read comfortably.
double contrastRatio(const QColor& first, const QColor& second);

// `wanted` as text on `background`: itself where it has at least `minimum` contrast, else
// the same hue made lighter (on a dark background) or darker (on a light one), no more
// than it takes.
QColor readableOn(const QColor& wanted, const QColor& background, double minimum = 4.5);
