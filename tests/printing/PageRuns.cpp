/*
 * Turns the separate text items recorded for a page into the runs a reader would see, so that
 * tests can compare whole lines. The merging happens in runsOf; runsWhere filters its result, so a
 * predicate judges finished runs and not fragments.
 */
#include "PageRuns.h"

#include <QTest>
#include <cmath>

bool Run::operator==(const Run& other) const {
    return text == other.text && std::abs(x - other.x) < 0.01 && std::abs(y - other.y) < 0.01 &&
           style == other.style;
}

// QTest looks this overload up to describe both sides when a QCOMPARE of runs fails.
char* toString(const Run& run) {
    const QString colour =
        QStringLiteral("%1").arg(run.style.color, 6, 16, QLatin1Char('0')).toUpper();
    return QTest::toString(QStringLiteral("\"%1\" at (%2, %3) %4pt%5%6 #%7")
                               .arg(run.text)
                               .arg(run.x, 0, 'f', 2)
                               .arg(run.y, 0, 'f', 2)
                               .arg(run.style.size)
                               .arg(run.style.bold ? QStringLiteral(" bold") : QString())
                               .arg(run.style.underline ? QStringLiteral(" underlined") : QString())
                               .arg(colour));
}

double recordedWidth(const QString& text, double size) {
    return double(text.size()) * size * 10.0;
}

QList<Run> runsOf(const QList<PrintedText>& texts) {
    QList<Run> runs;
    for (const PrintedText& item : texts) {
        const TextStyle style{item.fontSize, item.bold, item.underline, item.color};
        if (!runs.isEmpty()) {
            Run& last = runs.back();
            // An item joins the last run if it starts where that run ends: "Date: " at size 8
            // measures 6 * 80 twips, so from X 8784 the next item must start at 9264.
            const double lastEnd = last.x + recordedWidth(last.text, last.style.size);
            if (last.style == style && std::abs(last.y - item.y) < 0.01 &&
                std::abs(lastEnd - item.x) < 0.01) {
                last.text += item.text;
                continue;
            }
        }
        runs.append({item.text, item.x, item.y, style});
    }
    return runs;
}

QList<Run> runsWhere(const QList<PrintedText>& texts, const std::function<bool(const Run&)>& keep) {
    QList<Run> kept;
    for (const Run& run : runsOf(texts))
        if (keep(run))
            kept.append(run);
    return kept;
}
