#pragma once

// The texts of a page on the recording device read as a person reads them: items drawn
// one right after another on a line, in one font and colour, make one run.

#include "PrinterDevice.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <functional>

struct TextStyle {
    double size;
    bool bold;
    bool underline;
    quint32 color;
    bool operator==(const TextStyle&) const = default;
};

struct Run {
    QString text;
    double x; // twips
    double y;
    TextStyle style;
    // Positions agree to a hundredth of a twip: the device keeps single-precision inches.
    bool operator==(const Run& other) const;
};
Q_DECLARE_METATYPE(Run)

char* toString(const Run& run);

// The styles of the page.
namespace Styles {
constexpr quint32 Black = 0;
constexpr quint32 PureBlue = 0xFF0000;
constexpr TextStyle Title{14, true, true, PureBlue};
constexpr TextStyle DateLine{8, false, false, PureBlue};
constexpr TextStyle Black8Bold{8, true, false, Black};
constexpr TextStyle Price{12, true, false, PureBlue};
constexpr TextStyle Blue8Bold{8, true, false, PureBlue};
constexpr TextStyle TableHeading{8, true, true, PureBlue};
constexpr TextStyle TableRow{8, false, false, PureBlue};
constexpr TextStyle Acceptance{10, true, false, PureBlue};
} // namespace Styles

// Width of a text on the recording device.
double recordedWidth(const QString& text, double size);

QList<Run> runsOf(const QList<PrintedText>& texts);
QList<Run> runsWhere(const QList<PrintedText>& texts, const std::function<bool(const Run&)>& keep);
