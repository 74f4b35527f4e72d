#include "PrintRoutines.h"

#include "PrinterDevice.h"

#include <QTextBoundaryFinder>
#include <cmath>
#include <functional>
#include <vector>

void SetPrinterFont(int16_t size, bool bold, bool underline) {
    PrinterDevice& printer = Printer();
    if (size > 0)
        printer.setFontSize(size);
    printer.setFontBold(bold);
    printer.setFontUnderline(underline);
}

void MoveToInches(float x, float y) {
    PrinterDevice& printer = Printer();
    if (x > 0)
        printer.setCurrentX(x * 1440.0f);
    if (y > 0)
        printer.setCurrentY(y * 1440.0f);
}

namespace {

// Whether text measures at most the width less 20 twips, widths compared in whole twips (a
// half going to the even neighbour): the one rule for what fits a printed line.
bool fitsLine(const PrinterDevice& printer, const QString& text, int16_t width) {
    return std::nearbyint(printer.TextWidth(text)) <= width - 20;
}

// Positions in a text, found one after another as the search asks for them.
class LazyPositions {
public:
    // `next` gives the position after the one it is handed, or -1 when there is none.
    explicit LazyPositions(std::function<qsizetype(qsizetype)> next) : m_next(std::move(next)) {}

    // Whether the position with this index exists.
    bool has(qsizetype index) {
        while (qsizetype(m_found.size()) <= index && !m_complete) {
            const qsizetype position = m_next(m_found.empty() ? 0 : m_found.back());
            if (position < 0)
                m_complete = true;
            else
                m_found.push_back(position);
        }
        return index < qsizetype(m_found.size());
    }
    qsizetype operator[](qsizetype index) const { return m_found[size_t(index)]; }
    qsizetype count() const { return qsizetype(m_found.size()); }

private:
    std::function<qsizetype(qsizetype)> m_next;
    std::vector<qsizetype> m_found;
    bool m_complete = false;
};

// The last index of `positions` whose prefix fits, or -1 when not even the first does.
// Fitting is taken to hold up to some index and fail beyond it, as a prefix only grows
// wider with more text. The search starts at `guess` and gallops away from it before
// it bisects, so a good guess costs a few measurements and a long rest is never
// measured far beyond the width.
qsizetype lastFitting(LazyPositions& positions, qsizetype guess,
                      const std::function<bool(qsizetype)>& fits) {
    if (!positions.has(0))
        return -1;
    qsizetype start = guess > 0 ? guess : 0;
    if (!positions.has(start))
        start = positions.count() - 1;
    qsizetype fitting = -1; // known to fit
    qsizetype tooWide = -1; // known not to fit; -1 while none is known
    if (fits(start)) {
        fitting = start;
        for (qsizetype step = 1;; step *= 2) {
            qsizetype next = fitting + step;
            if (!positions.has(next)) {
                next = positions.count() - 1;
                if (next == fitting)
                    return fitting; // everything fits
            }
            if (!fits(next)) {
                tooWide = next;
                break;
            }
            fitting = next;
        }
    } else {
        tooWide = start;
        for (qsizetype step = 1;; step *= 2) {
            const qsizetype next = tooWide - step;
            if (next < 0)
                break;
            if (fits(next)) {
                fitting = next;
                break;
            }
            tooWide = next;
        }
    }
    while (tooWide - fitting > 1) {
        const qsizetype middle = fitting + (tooWide - fitting) / 2;
        if (fits(middle))
            fitting = middle;
        else
            tooWide = middle;
    }
    return fitting;
}

// Cuts a paragraph into lines of at most a given measured width.
class LineBreaker {
public:
    LineBreaker(const PrinterDevice& printer, const QString& text, int16_t width)
        : m_printer(printer), m_text(text), m_width(width) {}

    bool atEnd() const { return m_start >= m_text.size(); }

    // The next line. A line takes words while the line so far, the next word and the
    // space after it measure at most the width less 20 twips; the paragraph's last word
    // is measured without a space. A word wider than that on its own is broken between
    // characters, so that no line ends past the width.
    QString nextLine() {
        const QStringView rest = QStringView(m_text).mid(m_start);
        if (rest.isEmpty())
            return QString(); // an empty paragraph is one blank line
        // Where a line may end: after each space, and at the end of the paragraph.
        LazyPositions ends([rest](qsizetype after) -> qsizetype {
            if (after >= rest.size())
                return -1;
            const qsizetype space = rest.indexOf(u' ', after);
            return space < 0 ? rest.size() : space + 1;
        });
        const qsizetype last = lastFitting(
            ends, m_wordsOnLastLine, [&](qsizetype index) { return fits(rest.left(ends[index])); });

        qsizetype cut = 0;
        bool atSpace = true;
        if (last >= 0) {
            m_wordsOnLastLine = last;
            cut = ends[last];
        } else {
            // Not even the first word and its space fit.
            const qsizetype firstEnd = ends[0];
            const bool spaceAfter = rest[firstEnd - 1] == u' ';
            const QStringView word = rest.left(spaceAfter ? firstEnd - 1 : firstEnd);
            if (!word.isEmpty() && fits(word)) {
                cut = word.size(); // only its space passes the width
            } else {
                cut = breakWord(word.isEmpty() ? rest.left(firstEnd) : word);
                atSpace = cut >= word.size();
            }
        }

        const QString line = rest.left(cut).toString();
        m_start += cut;
        if (atSpace) {
            while (m_start < m_text.size() && m_text[m_start] == u' ')
                ++m_start;
        }
        return line;
    }

private:
    bool fits(QStringView candidate) const {
        return fitsLine(m_printer, candidate.toString(), m_width);
    }

    // How much of a too-wide word fits the line: whole characters as the reader sees
    // them, at least one so that every line takes something.
    qsizetype breakWord(QStringView word) const {
        const QString copy = word.toString();
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, copy);
        LazyPositions boundaries(
            [&finder](qsizetype) -> qsizetype { return finder.toNextBoundary(); });
        const qsizetype last = lastFitting(
            boundaries, 0, [&](qsizetype index) { return fits(word.left(boundaries[index])); });
        return boundaries[last < 0 ? 0 : last];
    }

    const PrinterDevice& m_printer;
    const QString& m_text;
    const int16_t m_width;
    qsizetype m_start = 0;
    // Lines of one paragraph are much alike: the next search starts where the last ended.
    qsizetype m_wordsOnLastLine = 0;
};

} // namespace

QStringList WrapToWidth(const QString& paragraph, int16_t width) {
    LineBreaker breaker(Printer(), paragraph, width);
    QStringList lines;
    do
        lines << breaker.nextLine();
    while (!breaker.atEnd());
    return lines;
}

QString CutShortToWidth(const QString& line, int16_t width) {
    const PrinterDevice& printer = Printer();
    const QString ellipsis(QChar(0x2026));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, line);
    finder.toEnd();
    for (qsizetype end = line.size(); end > 0; end = finder.toPreviousBoundary()) {
        QString shortened = line.left(end);
        while (shortened.endsWith(u' '))
            shortened.chop(1);
        shortened += ellipsis;
        if (fitsLine(printer, shortened, width))
            return shortened;
    }
    return ellipsis;
}

void PrintWrapped(int16_t leftX, int16_t topY, int16_t width, const QString& text) {
    PrinterDevice& printer = Printer();
    printer.setCurrentY(topY);
    LineBreaker breaker(printer, text, width);
    do {
        const QString line = breaker.nextLine();
        printer.setCurrentX(leftX);
        printer.Print({line});
    } while (!breaker.atEnd());
}
