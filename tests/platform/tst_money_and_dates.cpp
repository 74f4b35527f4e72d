/*
 * Checks that amounts, dates and whole numbers survive the trip between text, stored integer and
 * double. Amounts are compared as counts of ten-thousandths, so 12.5 is 125000, which makes the
 * rounding visible to the last unit. Each data-driven test takes text or a number from its rows,
 * sends it through one conversion and compares the result. Input that can't be converted has to
 * end in a RuntimeError, except for short dates, where it gives an invalid date. The expected
 * dollar texts hold only under the US English locale, so the test that changes the default locale
 * has to put it back.
 */
#include "Currency.h"
#include "DateText.h"
#include "Integers.h"
#include "RuntimeError.h"
#include "TestSupport.h"

#include <QApplication>
#include <QScopeGuard>

// Qt Test finds the rows of a test by name: the slot ending in _data runs first, then the slot
// without the ending runs once for each row. Renaming one of a pair without the other leaves the
// test without its rows, and QFETCH then fails.
class MoneyAndDatesTest : public QObject {
    Q_OBJECT
private slots:
    void parsesPlainAndFormattedText_data();
    void parsesPlainAndFormattedText();
    void refusesTextThatIsNotANumber_data();
    void refusesTextThatIsNotANumber();
    void formatsFromTheInteger_data();
    void formatsFromTheInteger();
    void doublesRoundHalfToEven_data();
    void doublesRoundHalfToEven();
    void parsesInTheDesktopLocale_data();
    void parsesInTheDesktopLocale();
    void roundsOnceToCents_data();
    void roundsOnceToCents();
    void formattedTextReadsBack();
    void arithmeticOverflowIsAFailure();
    void parseNumberGivesTheDouble();
    void shortDateHasFourDigitYearAndReadsBack_data();
    void shortDateHasFourDigitYearAndReadsBack();
    void shortDateRefusesNonDates();
    void integer16RoundsAndOverflows_data();
    void integer16RoundsAndOverflows();
};

// Text may carry more decimals than the four that are kept. The fifth and later ones round half to
// even: 0.00005 is half a unit and goes to 0, 0.00015 is one and a half and goes to 2, while
// 0.000051 is past the half and goes to 1.
void MoneyAndDatesTest::parsesPlainAndFormattedText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("raw");
    QTest::newRow("whole") << "500" << qint64(5000000);
    QTest::newRow("decimal") << "12.5" << qint64(125000);
    QTest::newRow("leading point") << ".5" << qint64(5000);
    QTest::newRow("trailing point") << "7." << qint64(70000);
    QTest::newRow("formatted thousands") << "$1,000.00" << qint64(10000000);
    QTest::newRow("formatted negative") << "($5.00)" << qint64(-50000);
    QTest::newRow("minus sign") << "-3.25" << qint64(-32500);
    QTest::newRow("spaces around") << "  42  " << qint64(420000);
    QTest::newRow("four decimals kept") << "33.3333" << qint64(333333);
    QTest::newRow("fifth decimal half even down") << "0.00005" << qint64(0);
    QTest::newRow("fifth decimal half even up") << "0.00015" << qint64(2);
    QTest::newRow("fifth decimal above half") << "0.000051" << qint64(1);
    QTest::newRow("three decimals") << "33.333" << qint64(333330);
    // Parsing must not round to cents: 25.005 keeps its half cent as 250050, and only formatting
    // turns it into $25.01.
    QTest::newRow("cents") << "$25.005" << qint64(250050);
    QTest::newRow("eighth") << "$0.125" << qint64(1250);
}

void MoneyAndDatesTest::parsesPlainAndFormattedText() {
    QFETCH(QString, text);
    QFETCH(qint64, raw);
    QCOMPARE(Currency::parse(text).raw(), raw);
}

// Each row breaks one rule of the number format. A minus sign and parentheses both mean negative,
// so they can't be combined, and a thousands group needs digits before it, exactly three digits in
// it, and a place ahead of the decimal point.
void MoneyAndDatesTest::refusesTextThatIsNotANumber_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("lone point") << ".";
    QTest::newRow("letters") << "abc";
    QTest::newRow("two points") << "1.2.3";
    QTest::newRow("digits then letters") << "12a";
    QTest::newRow("symbol alone") << "$";
    QTest::newRow("double minus") << "--5";
    QTest::newRow("minus in parentheses") << "(-5)";
    QTest::newRow("group without digits before it") << "$,234.00";
    QTest::newRow("group of two") << "1,23";
    QTest::newRow("group after the point") << "1.234,5";
    QTest::newRow("groups of one") << "1,0,0";
}

void MoneyAndDatesTest::refusesTextThatIsNotANumber() {
    QFETCH(QString, text);
    try {
        Currency::parse(text);
        // Reached only when parse returned a value. The catch below then checks the error number
        // too, since a RuntimeError of another kind, such as an overflow, would be the wrong
        // answer for malformed text.
        QFAIL("no failure");
    } catch (const RuntimeError& failure) {
        QCOMPARE(failure.number(), int(RuntimeError::TypeMismatch));
    }
}

// Formatting rounds half a cent away from zero, unlike parsing, which rounds half to even at the
// fourth decimal. 1250 is 12.5 cents and shows as $0.13, where half to even would give $0.12.
void MoneyAndDatesTest::formatsFromTheInteger_data() {
    QTest::addColumn<qint64>("raw");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "$0.00";
    QTest::newRow("thousands") << qint64(10000000) << "$1,000.00";
    QTest::newRow("millions") << qint64(12345678900) << "$1,234,567.89";
    QTest::newRow("half cent away from zero") << qint64(250050) << "$25.01";
    QTest::newRow("below half cent") << qint64(250049) << "$25.00";
    QTest::newRow("eighth of a dollar") << qint64(1250) << "$0.13";
    QTest::newRow("negative in parentheses") << qint64(-50000) << "($5.00)";
    QTest::newRow("negative half cent away from zero") << qint64(-250050) << "($25.01)";
    // 333283 is 3332.83 cents, which rounds up to 3333.
    QTest::newRow("split share 33.3283") << qint64(333283) << "$33.33";
    // The sign is decided after rounding: -49 is less than half a cent, becomes zero and loses its
    // parentheses, while -50 is exactly half a cent and becomes a full negative cent.
    QTest::newRow("rounds to no cent: no sign") << qint64(-49) << "$0.00";
    QTest::newRow("rounds to a cent: sign") << qint64(-50) << "($0.01)";
}

void MoneyAndDatesTest::formatsFromTheInteger() {
    QFETCH(qint64, raw);
    QFETCH(QString, text);
    QCOMPARE(Currency::fromTenThousandths(raw).format(), text);
}

// The double is scaled to ten-thousandths and rounded once. 0.00125 becomes 12.5 and goes down to
// the even 12, and 0.00375 becomes 37.5 and goes up to the even 38. -1.23456 becomes -12345.6,
// which is no tie and goes to the nearest, -12346.
void MoneyAndDatesTest::doublesRoundHalfToEven_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<qint64>("raw");
    QTest::newRow("exact") << 25.5 << qint64(255000);
    QTest::newRow("third") << 100.0 / 3.0 << qint64(333333);
    QTest::newRow("half to even down") << 0.00125 << qint64(12);
    QTest::newRow("half to even up") << 0.00375 << qint64(38);
    QTest::newRow("negative") << -1.23456 << qint64(-12346);
}

void MoneyAndDatesTest::doublesRoundHalfToEven() {
    QFETCH(double, value);
    QFETCH(qint64, raw);
    QCOMPARE(Currency::fromDouble(value).raw(), raw);
}

// Group and decimal marks depend on the locale, and a point from the numeric keypad is also
// accepted as the decimal mark where the locale uses a comma. The rows fix which reading wins when
// a point could be either.
void MoneyAndDatesTest::parsesInTheDesktopLocale_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    // Since a negative value marks a refusal, a row here can't expect a negative amount.
    QTest::addColumn<qint64>("raw"); // -1: not a number
    QTest::newRow("US point") << "en_US"
                              << "12.5" << qint64(125000);
    QTest::newRow("US groups") << "en_US"
                               << "1,234,567.5" << qint64(12345675000);
    QTest::newRow("US comma is no decimal mark") << "en_US"
                                                 << "12,5" << qint64(-1);
    QTest::newRow("German comma") << "de_DE"
                                  << "12,5" << qint64(125000);
    QTest::newRow("German keypad point") << "de_DE"
                                         << "12.5" << qint64(125000);
    QTest::newRow("German format") << "de_DE"
                                   << "1.234,56 \u20AC" << qint64(12345600);
    QTest::newRow("German groups without cents") << "de_DE"
                                                 << "1.234.567" << qint64(12345670000);
    // In German the point is the group mark, so three digits after it make 1.234 mean one thousand
    // two hundred thirty-four.
    QTest::newRow("German point before three digits groups") << "de_DE"
                                                             << "1.234" << qint64(12340000);
    // Five digits follow the point, so it can't be a group mark and is read as the decimal mark:
    // 1.2345, or 12345 ten-thousandths.
    QTest::newRow("German point before other than three digits is the mark")
        << "de_DE"
        << "1.23450" << qint64(12345);
    // Three digits follow the point here too, but a number doesn't start with a group of a single
    // zero, so this is half a unit and not five hundred.
    QTest::newRow("German leading zero is no group") << "de_DE"
                                                     << "0.500" << qint64(5000);
    QTest::newRow("German two points that are no groups") << "de_DE"
                                                          << "1.234.5" << qint64(-1);
    QTest::newRow("German groups and comma") << "de_DE"
                                             << "12.345.678,9" << qint64(123456789000);
    QTest::newRow("US habit under German") << "de_DE"
                                           << "1,234.50" << qint64(-1);
    // The same zero rule applies, but a comma is no decimal mark in US English, so neither reading
    // is left and the text is refused.
    QTest::newRow("US leading zero is no group") << "en_US"
                                                 << "0,500" << qint64(-1);
    QTest::newRow("British format") << "en_GB"
                                    << "\u00A31,234.50" << qint64(12345000);
    // French groups with spaces, which leaves the point free to be the decimal mark even in a
    // grouped number.
    QTest::newRow("French point among spaces") << "fr_FR"
                                               << "1 234.5" << qint64(12345000);
    QTest::newRow("French point is no group") << "fr_FR"
                                              << "1.234,5" << qint64(-1);
    QTest::newRow("Swiss typed apostrophe") << "de_CH"
                                            << "1'234.50" << qint64(12345000);
    QTest::newRow("Swiss format") << "de_CH"
                                  << "1\u2019234.50 CHF" << qint64(12345000);
    QTest::newRow("Swiss comma") << "de_CH"
                                 << "1,5" << qint64(-1);
    QTest::newRow("Japanese format") << "ja_JP"
                                     << "\uFFE51,234.50" << qint64(12345000);
    QTest::newRow("German group of two") << "de_DE"
                                         << "1.23,4" << qint64(-1);
    QTest::newRow("German point and comma mixed") << "de_DE"
                                                  << "12,5.3" << qint64(-1);
    QTest::newRow("French comma") << "fr_FR"
                                  << "12,5" << qint64(125000);
    QTest::newRow("French keypad point") << "fr_FR"
                                         << "12.5" << qint64(125000);
    // The format uses a narrow no-break space between groups and a no-break space before the euro
    // sign. The next row has the plain spaces that a user types instead.
    QTest::newRow("French format")
        << "fr_FR" << QString("1\u202F234,56\u00A0\u20AC") << qint64(12345600);
    QTest::newRow("French groups in plain spaces") << "fr_FR"
                                                   << "1 234,56" << qint64(12345600);
}

void MoneyAndDatesTest::parsesInTheDesktopLocale() {
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(qint64, raw);
    QLocale::setDefault(QLocale(locale));
    // Runs on each way out, including the early return and a failed comparison, so a foreign
    // locale can't leak into the rows and tests that follow.
    const auto restore =
        qScopeGuard([] { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); });
    if (raw < 0) {
        // Only the type of the failure is checked here, not its number.
        QVERIFY_THROWS_EXCEPTION(RuntimeError, Currency::parse(text));
        return;
    }
    QCOMPARE(Currency::parse(text).raw(), raw);
    // What the format writes in this locale reads back.
    const Currency amount = Currency::fromTenThousandths(raw);
    // The formatted text may hold fewer decimals than the amount, so it is compared with the
    // rounded amount: 1.2345 in German is written with two decimals and reads back as 1.23.
    QCOMPARE(Currency::parse(amount.format()), amount.roundedToCents());
}

// Going through the four stored decimals first would round twice: 1.00499 would become 1.0050 and
// then $1.01. Rounding the text straight to cents gives $1.00.
void MoneyAndDatesTest::roundsOnceToCents_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("below half a cent, however close") << "1.00499"
                                                      << "$1.00";
    QTest::newRow("half a cent away from zero") << "1.005"
                                                << "$1.01";
    QTest::newRow("negative half a cent") << "-1.005"
                                          << "($1.01)";
    QTest::newRow("less than a cent below zero") << "-0.004"
                                                 << "$0.00";
    QTest::newRow("formatted") << "$1,234.56"
                               << "$1,234.56";
}

void MoneyAndDatesTest::roundsOnceToCents() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(Currency::parseCents(text).format(), shown);
    // formatCurrency on the same text has to agree with parsing to cents and then formatting.
    QCOMPARE(formatCurrency(text), shown);
}

// These amounts are whole cents, so formatting drops nothing and the comparison can be exact.
// -12345 covers the parentheses and the larger values the group marks.
void MoneyAndDatesTest::formattedTextReadsBack() {
    for (qint64 cents : {0LL, 1LL, 99LL, 100000LL, -12345LL, 123456789LL}) {
        const Currency amount = Currency::fromCents(cents);
        QCOMPARE(Currency::parse(amount.format()), amount);
    }
}

void MoneyAndDatesTest::arithmeticOverflowIsAFailure() {
    // One unit below the largest 64-bit value: adding a cent, which is 100 units, has to fail
    // instead of wrapping round to a negative amount.
    const Currency huge = Currency::fromTenThousandths(std::numeric_limits<int64_t>::max() - 1);
    QVERIFY_THROWS_EXCEPTION(RuntimeError, huge + Currency::fromCents(1));
    QVERIFY_THROWS_EXCEPTION(RuntimeError, Currency::fromDouble(1e300));
    // Twenty nines exceed the 64-bit range even before scaling by ten thousand.
    QVERIFY_THROWS_EXCEPTION(RuntimeError, Currency::parse(QStringLiteral("99999999999999999999")));
}

// parseNumber accepts the same dollar signs, groups and parentheses as the currency parser but
// gives a double.
void MoneyAndDatesTest::parseNumberGivesTheDouble() {
    QCOMPARE(parseNumber(QStringLiteral("$1,000.00")), 1000.0);
    QCOMPARE(parseNumber(QStringLiteral("($5.50)")), -5.5);
    QCOMPARE(parseNumber(QStringLiteral(".25")), 0.25);
    QVERIFY_THROWS_EXCEPTION(RuntimeError, parseNumber(QStringLiteral("x")));
}

// The year is written in full, because with two digits 2101 and 2001 would look alike and couldn't
// be read back. Month and day have no leading zeros.
void MoneyAndDatesTest::shortDateHasFourDigitYearAndReadsBack_data() {
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("text");
    QTest::newRow("this century") << QDate(2026, 12, 15) << "12/15/2026";
    QTest::newRow("single digits") << QDate(2027, 1, 5) << "1/5/2027";
    QTest::newRow("next century") << QDate(2101, 3, 1) << "3/1/2101";
    QTest::newRow("last century") << QDate(1999, 12, 31) << "12/31/1999";
}

void MoneyAndDatesTest::shortDateHasFourDigitYearAndReadsBack() {
    QFETCH(QDate, date);
    QFETCH(QString, text);
    QCOMPARE(shortDateText(date), text);
    QCOMPARE(dateFromShortText(text), date);
}

// An empty text, a word and an impossible month and day all give an invalid QDate without
// throwing, so a caller has to test isValid().
void MoneyAndDatesTest::shortDateRefusesNonDates() {
    QVERIFY(!dateFromShortText(QString()).isValid());
    QVERIFY(!dateFromShortText(QStringLiteral("Date")).isValid());
    QVERIFY(!dateFromShortText(QStringLiteral("13/45/2026")).isValid());
}

void MoneyAndDatesTest::integer16RoundsAndOverflows_data() {
    QTest::addColumn<double>("value");
    // The marker lies outside the 16-bit range, so it can't be mistaken for a real result.
    QTest::addColumn<int>("expected"); // -1000000: overflow
    QTest::newRow("half to even down") << 2.5 << 2;
    QTest::newRow("half to even up") << 3.5 << 4;
    QTest::newRow("top") << 32767.0 << 32767;
    QTest::newRow("bottom") << -32768.0 << -32768;
    QTest::newRow("just over, rounds down") << 32767.4 << 32767;
    // The range is checked after rounding half to even. 32767.4 rounds to 32767 and fits, while
    // 32767.5 rounds to 32768 and overflows.
    QTest::newRow("over") << 32767.5 << -1000000;
    QTest::newRow("far over") << 1e9 << -1000000;
}

void MoneyAndDatesTest::integer16RoundsAndOverflows() {
    QFETCH(double, value);
    QFETCH(int, expected);
    if (expected == -1000000) {
        try {
            toInteger16(value);
            QFAIL("no overflow");
        } catch (const RuntimeError& failure) {
            QCOMPARE(failure.number(), int(RuntimeError::Overflow));
        }
    } else {
        QCOMPARE(int(toInteger16(value)), expected);
    }
}

LARKSPAN_TEST_MAIN(MoneyAndDatesTest)
#include "tst_money_and_dates.moc"
