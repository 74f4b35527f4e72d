#include "DateText.h"

#include "Currency.h"

#include <QRegularExpression>

QString shortDateFormat() {
    QString format = moneyLocale().dateFormat(QLocale::ShortFormat);
    // Widen a two-digit year (yy) to four digits, leaving yyyy as it is.
    static const QRegularExpression year(QStringLiteral("y+"));
    format.replace(year, QStringLiteral("yyyy"));
    return format;
}

QString shortDateText(const QDate& date) {
    return moneyLocale().toString(date, shortDateFormat());
}

QDate dateFromShortText(const QString& text) {
    return moneyLocale().toDate(text.trimmed(), shortDateFormat());
}
