#include "Currency.h"

#include "RuntimeError.h"

#include <QRegularExpression>
#include <algorithm>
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

CurrencyAffixes currencyAffixes(const QLocale& locale) {
    const QString sample = locale.toCurrencyString(1.5, locale.currencySymbol(), 2);
    const QString number = QStringLiteral("1") + locale.decimalPoint() + QStringLiteral("50");
    const qsizetype at = sample.indexOf(number);
    if (at < 0)
        return {locale.currencySymbol(), {}};
    return {sample.left(at), sample.mid(at + number.size())};
}

bool isBlank(QChar c) {
    return c.isSpace() || c == QChar(0x00A0) || c == QChar(0x202F);
}

QString stripBlanks(const QString& text) {
    qsizetype first = 0, last = text.size();
    while (first < last && isBlank(text[first]))
        ++first;
    while (last > first && isBlank(text[last - 1]))
        --last;
    return text.mid(first, last - first);
}

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool allDigits(QStringView text) {
    return std::all_of(text.begin(), text.end(), isDigit);
}

bool isApostrophe(QChar c) {
    return c == u'\'' || c == QChar(0x2019);
}

} // namespace

bool isGroupSeparator(QChar c, const QLocale& locale) {
    const QString group = locale.groupSeparator();
    if (group.size() != 1)
        return false;
    // What a keyboard types for the locale's separator: a space of any kind for a space,
    // either apostrophe for an apostrophe.
    return c == group[0] || (isBlank(group[0]) && isBlank(c)) ||
           (isApostrophe(group[0]) && isApostrophe(c));
}

namespace {

// The digits of a whole number written with or without group separators: with them, the
// first group has one to three digits and does not start with 0, every later group three.
bool readGroupedDigits(QStringView text, const QLocale& locale, QString& digits) {
    QString read;
    qsizetype groups = 0;
    qsizetype run = 0;
    for (QChar c : text) {
        if (isDigit(c)) {
            read += c;
            ++run;
        } else if (isGroupSeparator(c, locale) &&
                   (groups == 0 ? run >= 1 && run <= 3 && read.front() != u'0' : run == 3)) {
            ++groups;
            run = 0;
        } else {
            return false;
        }
    }
    if (groups > 0 && run != 3)
        return false;
    digits = read;
    return true;
}

// The digits of a number without sign or symbol. The decimal mark is the locale's; a point
// is the decimal mark too (the keypad's), but only where it cannot be a group separator:
// under a locale that groups with points, "1.234" is 1234 and "12.5" is 12.5. Text that
// cannot be read one way is a type mismatch.
void readDigits(const QString& text, const QLocale& locale, DecimalText& result) {
    const QString point = locale.decimalPoint();
    qsizetype mark = text.indexOf(point);
    if (mark >= 0 && text.indexOf(point, mark + point.size()) >= 0)
        throw RuntimeError(RuntimeError::TypeMismatch);
    qsizetype markSize = point.size();
    if (mark < 0 && point != QLatin1String(".") && text.contains(u'.')) {
        QString grouped;
        const bool pointGroups =
            isGroupSeparator(u'.', locale) && readGroupedDigits(text, locale, grouped);
        if (!pointGroups) {
            if (text.count(u'.') != 1)
                throw RuntimeError(RuntimeError::TypeMismatch);
            mark = text.indexOf(u'.');
            markSize = 1;
        }
    }
    const QString integer = mark < 0 ? text : text.left(mark);
    const QString fraction = mark < 0 ? QString() : text.mid(mark + markSize);
    if (!allDigits(fraction) || !readGroupedDigits(integer, locale, result.integerDigits))
        throw RuntimeError(RuntimeError::TypeMismatch);
    result.fractionDigits = fraction;
}

DecimalText readDecimal(const QString& original, const QLocale& locale = moneyLocale()) {
    QString text = stripBlanks(original);
    DecimalText result;

    if (text.size() >= 2 && text.front() == u'(' && text.back() == u')') {
        result.negative = true;
        text = stripBlanks(text.mid(1, text.size() - 2));
    }
    const auto takeSign = [&] {
        if (!text.isEmpty() &&
            (text.front() == u'-' || text.front() == locale.negativeSign().front())) {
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

    readDigits(text, locale, result);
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
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2e18)
        throw RuntimeError(RuntimeError::Overflow);
    // nearbyint follows the current rounding mode, which is to-nearest-even.
    return Currency(static_cast<int64_t>(std::nearbyint(scaled)));
}

namespace {

// The value of a decimal text in ten-thousandths, rounded once at `places` decimals:
// halves to even at four places, away from zero at fewer (as the Currency format does).
int64_t tenThousandthsOf(const DecimalText& decimal, int places) {
    int64_t raw = 0;
    const auto addDigit = [&raw](int digit) {
        if (__builtin_mul_overflow(raw, int64_t(10), &raw) ||
            __builtin_add_overflow(raw, int64_t(digit), &raw))
            throw RuntimeError(RuntimeError::Overflow);
    };
    for (QChar c : decimal.integerDigits)
        addDigit(c.digitValue());
    for (int i = 0; i < places; ++i)
        addDigit(i < decimal.fractionDigits.size() ? decimal.fractionDigits[i].digitValue() : 0);

    const QString rest = decimal.fractionDigits.mid(places);
    if (!rest.isEmpty()) {
        const int first = rest[0].digitValue();
        const bool tailNonZero =
            std::any_of(rest.begin() + 1, rest.end(), [](QChar c) { return c != u'0'; });
        const bool halfToEven = places == 4;
        if (first > 5 || (first == 5 && (!halfToEven || tailNonZero || raw % 2 != 0))) {
            if (__builtin_add_overflow(raw, int64_t(1), &raw))
                throw RuntimeError(RuntimeError::Overflow);
        }
    }
    for (int i = places; i < 4; ++i)
        addDigit(0);
    return decimal.negative ? -raw : raw;
}

} // namespace

Currency Currency::parse(const QString& text, const QLocale& locale) {
    return Currency(tenThousandthsOf(readDecimal(text, locale), 4));
}

Currency Currency::parseCents(const QString& text) {
    return Currency(tenThousandthsOf(readDecimal(text), 2));
}

Currency Currency::roundedToCents() const {
    int64_t cents = m_raw / 100;
    const int64_t rest = m_raw % 100;
    if (rest >= 50)
        ++cents;
    else if (rest <= -50)
        --cents;
    return Currency(cents * 100);
}

QString Currency::format(const QLocale& locale) const {
    const int64_t rounded = roundedToCents().raw();
    const bool negative = rounded < 0; // what rounds to no cent at all has no sign
    const uint64_t cents = (negative ? uint64_t(0) - uint64_t(rounded) : uint64_t(rounded)) / 100;
    const QString dollars = locale.toString(qulonglong(cents / 100));
    const QString number = dollars + locale.decimalPoint() +
                           QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
    const CurrencyAffixes affixes = currencyAffixes(locale);
    const QString text = affixes.prefix + number + affixes.suffix;
    return negative ? QStringLiteral("(") + text + QStringLiteral(")") : text;
}

QString Currency::plainText() const {
    const int64_t total = cents();
    const uint64_t magnitude = total < 0 ? uint64_t(0) - uint64_t(total) : uint64_t(total);
    return QStringLiteral("%1%2.%3")
        .arg(total < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

std::optional<Currency> Currency::fromPlainText(const QString& text) {
    static const QRegularExpression plain(QStringLiteral("^(-?)(\\d{1,15})(?:\\.(\\d{1,2}))?$"));
    const QRegularExpressionMatch match = plain.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const qint64 whole = match.captured(2).toLongLong();
    const qint64 fraction = match.captured(3).leftJustified(2, u'0').toLongLong();
    // At most 15 digits: no overflow here. Past what the money type holds in whole cents
    // is no amount it can stand for.
    const qint64 cents = whole * 100 + fraction;
    if (cents > (std::numeric_limits<int64_t>::max() - 50) / 100)
        return std::nullopt;
    return fromCents(match.captured(1).isEmpty() ? cents : -cents);
}

double parseNumber(const QString& text) {
    const DecimalText decimal = readDecimal(text);
    const QString plain =
        (decimal.negative ? QStringLiteral("-") : QString()) +
        (decimal.integerDigits.isEmpty() ? QStringLiteral("0") : decimal.integerDigits) +
        QStringLiteral(".") +
        (decimal.fractionDigits.isEmpty() ? QStringLiteral("0") : decimal.fractionDigits);
    return plain.toDouble();
}
