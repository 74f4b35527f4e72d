/*
 * Reads, rounds and prints money held as a 64-bit integer of ten-thousandths, so 1.25 is the raw
 * value 12500. Text goes through readDecimal, which takes off signs, symbol and separators by the
 * rules of moneyLocale and leaves bare digits; parse turns these into an exact integer,
 * parseNumber into a double. Printing takes its locale and symbol placement from the same helpers.
 * Unreadable text throws TypeMismatch, and an amount too large for the integer throws Overflow.
 */
#include "Currency.h"

#include "RuntimeError.h"

#include <cfenv>
#include <cmath>
#include <limits>

QLocale moneyLocale() {
    QLocale locale;
    if (locale.language() == QLocale::C)
        return QLocale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

namespace {

// A number read from text: sign and the decimal digits on both sides of the point.
struct DecimalText {
    bool negative = false;
    QString integerDigits;
    QString fractionDigits;
};

// Where the currency symbol stands around a number in this locale's format.
struct CurrencyAffixes {
    QString prefix;
    QString suffix;
};

// Formats a sample amount and cuts it around the digits: "$1.50" gives the prefix "$" and no
// suffix. If the digits are not found in that form, the symbol counts as a prefix.
CurrencyAffixes currencyAffixes(const QLocale& locale) {
    const QString sample = locale.toCurrencyString(1.5, locale.currencySymbol(), 2);
    const QString number = QStringLiteral("1") + locale.decimalPoint() + QStringLiteral("50");
    const qsizetype at = sample.indexOf(number);
    if (at < 0)
        return {locale.currencySymbol(), {}};
    return {sample.left(at), sample.mid(at + number.size())};
}

bool isBlank(QChar c) { return c.isSpace() || c == QChar(0x00A0) || c == QChar(0x202F); }

QString stripBlanks(const QString& text) {
    qsizetype first = 0, last = text.size();
    while (first < last && isBlank(text[first]))
        ++first;
    while (last > first && isBlank(text[last - 1]))
        --last;
    return text.mid(first, last - first);
}

DecimalText readDecimal(const QString& original) {
    const QLocale locale = moneyLocale();
    QString text = stripBlanks(original);
    DecimalText result;

    if (text.size() >= 2 && text.front() == u'(' && text.back() == u')') {
        result.negative = true;
        text = stripBlanks(text.mid(1, text.size() - 2));
    }
    // Called before and after the symbol is removed, so both "-$5" and "$-5" are read. A minus on
    // an amount already negative, as in "(-5)", is a type mismatch.
    const auto takeSign = [&] {
        if (!text.isEmpty() && (text.front() == u'-' || text.front() == locale.negativeSign().front())) {
            if (result.negative)
                throw RuntimeError(RuntimeError::TypeMismatch);
            result.negative = true;
            text = stripBlanks(text.mid(1));
        } else if (!text.isEmpty() && text.front() == u'+') {
            text = stripBlanks(text.mid(1));
        }
    };
    takeSign();
    const CurrencyAffixes affixes = currencyAffixes(locale);
    const QString prefix = stripBlanks(affixes.prefix), suffix = stripBlanks(affixes.suffix);
    if (!prefix.isEmpty() && text.startsWith(prefix))
        text = stripBlanks(text.mid(prefix.size()));
    if (!suffix.isEmpty() && text.endsWith(suffix))
        text = stripBlanks(text.left(text.size() - suffix.size()));
    takeSign();

    const QString point = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    bool seenPoint = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9') {
            (seenPoint ? result.fractionDigits : result.integerDigits) += c;
        } else if (!seenPoint && text.mid(i, point.size()) == point) {
            seenPoint = true;
            i += point.size() - 1;
        } else if (!seenPoint && !group.isEmpty() && text.mid(i, group.size()) == group &&
                   !result.integerDigits.isEmpty()) {
            // Group separators are dropped between the first digit and the point, whatever their
            // spacing: "1,2,3" reads as 123.
            i += group.size() - 1;
        } else {
            throw RuntimeError(RuntimeError::TypeMismatch);
        }
    }
    if (result.integerDigits.isEmpty() && result.fractionDigits.isEmpty())
        throw RuntimeError(RuntimeError::TypeMismatch);
    return result;
}

} // namespace

int64_t Currency::checkedAdd(int64_t a, int64_t b) {
    int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        throw RuntimeError(RuntimeError::Overflow);
    return sum;
}

Currency Currency::fromDouble(double value) {
    const double scaled = value * 10000.0;
    // The limit lies just under the largest int64_t, about 9.22e18, so the cast below stays
    // defined; NaN and infinities are refused too.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2e18)
        throw RuntimeError(RuntimeError::Overflow);
    // nearbyint follows the current rounding mode, which is to-nearest-even.
    return Currency(static_cast<int64_t>(std::nearbyint(scaled)));
}

Currency Currency::parse(const QString& text) {
    const DecimalText decimal = readDecimal(text);
    int64_t raw = 0;
    const auto addDigit = [&raw](int digit) {
        if (__builtin_mul_overflow(raw, int64_t(10), &raw) || __builtin_add_overflow(raw, int64_t(digit), &raw))
            throw RuntimeError(RuntimeError::Overflow);
    };
    for (QChar c : decimal.integerDigits)
        addDigit(c.digitValue());
    // Four decimals are taken in every case, padded with zeros: "12.5" becomes 125000.
    for (int i = 0; i < 4; ++i)
        addDigit(i < decimal.fractionDigits.size() ? decimal.fractionDigits[i].digitValue() : 0);

    // Digits past the fourth decimal round half to even, exactly.
    const QString rest = decimal.fractionDigits.mid(4);
    if (!rest.isEmpty()) {
        const int first = rest[0].digitValue();
        bool tailNonZero = false;
        for (QChar c : rest.mid(1))
            tailNonZero = tailNonZero || c != u'0';
        // Rounds the magnitude, before the sign is applied. "1.23455" gives raw 12345 with a lone
        // 5 left over; 12345 is odd, so it becomes 12346, while "1.23445" stays at 12344.
        if (first > 5 || (first == 5 && (tailNonZero || raw % 2 != 0)))
            raw = checkedAdd(raw, 1);
    }
    // raw was built without a sign, so it is at most the largest int64_t and negating it cannot
    // overflow.
    return Currency(decimal.negative ? -raw : raw);
}

// Halves go away from zero here, unlike in parse: raw 12350 becomes 12400 and -12350 becomes
// -12400. Division truncates toward zero, so the remainder carries the amount's sign.
Currency Currency::roundedToCents() const {
    int64_t cents = m_raw / 100;
    const int64_t rest = m_raw % 100;
    if (rest >= 50)
        ++cents;
    else if (rest <= -50)
        --cents;
    return Currency(cents * 100);
}

QString Currency::format() const {
    const QLocale locale = moneyLocale();
    const bool negative = m_raw < 0;
    const int64_t rounded = roundedToCents().raw();
    // The sign is taken off in unsigned arithmetic, which cannot overflow. Raw -12345678 rounds to
    // -12345700, which gives 123457 cents and prints as "($1,234.57)" in US English.
    const uint64_t cents = (negative ? uint64_t(0) - uint64_t(rounded) : uint64_t(rounded)) / 100;
    const QString dollars = locale.toString(qulonglong(cents / 100));
    const QString number = dollars + locale.decimalPoint() +
                           QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
    const CurrencyAffixes affixes = currencyAffixes(locale);
    const QString text = affixes.prefix + number + affixes.suffix;
    return negative ? QStringLiteral("(") + text + QStringLiteral(")") : text;
}

double parseNumber(const QString& text) {
    const DecimalText decimal = readDecimal(text);
    const QString plain = (decimal.negative ? QStringLiteral("-") : QString()) +
                          (decimal.integerDigits.isEmpty() ? QStringLiteral("0") : decimal.integerDigits) +
                          QStringLiteral(".") +
                          (decimal.fractionDigits.isEmpty() ? QStringLiteral("0") : decimal.fractionDigits);
    return plain.toDouble();
}
