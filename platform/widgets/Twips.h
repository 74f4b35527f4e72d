#pragma once

#include <QFont>
#include <QRect>
#include <QString>

// Design geometry is in twips: 15 to a pixel at 96 dots per inch.
constexpr int twipsToPixels(double twips) {
    return int(twips / 15.0 + 0.5);
}
inline QRect twipsRect(int left, int top, int width, int height) {
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width),
                 twipsToPixels(height));
}

// A font as designed, always drawn from the faces compiled into the program (Fonts.h).
QFont designFont(const QString& family, double points, bool bold = false, bool italic = false,
                 bool underline = false);
