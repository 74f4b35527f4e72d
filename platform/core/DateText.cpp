#include "DateText.h"

#include "Currency.h"

#include <QRegularExpression>

QString shortDateFormat(const QLocale& locale) {
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // Widen a two-digit year (yy) to four digits, leaving yyyy as it is.
    static const QRegularExpression year(QStringLiteral("y+"));
    format.replace(year, QStringLiteral("yyyy"));
    return format;
}

QString shortDateText(const QDate& date, const QLocale& locale) {
    return locale.toString(date, shortDateFormat(locale));
}

QDate dateFromShortText(const QString& text, const QLocale& locale) {
    return locale.toDate(text.trimmed(), shortDateFormat(locale));
}
