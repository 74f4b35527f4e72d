#pragma once

#include <QLocale>
#include <QString>
#include <cstdint>
#include <optional>

// The locale that money and date text follow: the system's, or US English where
// the system locale is C/POSIX and has no currency symbol.
QLocale moneyLocale();

// A fixed-point amount in ten-thousandths, compared exactly.
class Currency {
public:
    constexpr Currency() = default;
    static constexpr Currency fromTenThousandths(int64_t raw) { return Currency(raw); }
    static constexpr Currency fromCents(int64_t cents) { return Currency(cents * 100); }
    // Nearest ten-thousandth, halves to even; beyond the range is an overflow failure.
    static Currency fromDouble(double value);
    // Plain decimals (500, 12.5, .5) and the Currency format's own text ($1,000.00,
    // ($5.00)); anything else is a type-mismatch failure. The decimal mark is the
    // locale's, or a point where the point cannot be a group separator ("1.234" is 1234
    // in German, "12.5" is 12.5); group separators stand only between groups of three
    // digits.
    static Currency parse(const QString& text, const QLocale& locale = moneyLocale());
    // The amount a text shows in the Currency format: read as parse does, but rounded
    // once, straight to whole cents, half a cent away from zero.
    static Currency parseCents(const QString& text);

    int64_t raw() const { return m_raw; }
    // To whole cents, half a cent away from zero: the amount the Currency format shows.
    Currency roundedToCents() const;
    // The named format "Currency": symbol, separators, two decimals, half a cent
    // rounded away from zero, negatives in parentheses.
    QString format(const QLocale& locale = moneyLocale()) const;
    // Whole cents (half a cent away from zero), as the book keeps amounts.
    int64_t cents() const { return roundedToCents().raw() / 100; }
    // "4850.00", "-0.50": a plain decimal with two places, for other programs to read.
    QString plainText() const;
    // Reads what plainText writes (and "4850", "4850.5"): digits, a point, at most two
    // decimals; nothing else.
    static std::optional<Currency> fromPlainText(const QString& text);

    friend Currency operator+(Currency a, Currency b) {
        return Currency(checkedAdd(a.m_raw, b.m_raw));
    }
    friend Currency operator-(Currency a, Currency b) {
        return Currency(checkedAdd(a.m_raw, -b.m_raw));
    }
    Currency& operator+=(Currency other) { return *this = *this + other; }
    friend bool operator==(Currency, Currency) = default;
    friend auto operator<=>(Currency, Currency) = default;

private:
    explicit constexpr Currency(int64_t raw) : m_raw(raw) {}
    static int64_t checkedAdd(int64_t a, int64_t b);
    int64_t m_raw = 0;
};

// True for the locale's group separator and for what a keyboard types for it: a space of
// any kind where it is a space, either apostrophe where it is an apostrophe.
bool isGroupSeparator(QChar c, const QLocale& locale = moneyLocale());

// Text to a double by the same parser as Currency::parse.
double parseNumber(const QString& text);
// Text formatted with "Currency", as the program writes amounts into boxes.
inline QString formatCurrency(const QString& numberText) {
    return Currency::parseCents(numberText).format();
}
