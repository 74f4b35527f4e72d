#pragma once

#include "Currency.h"

#include <QDate>
#include <QLocale>
#include <QString>

// The short date text: the locale's short format with a four-digit year. The locale is
// the one money follows, unless another is given (the locale a page was made in).
QString shortDateFormat(const QLocale& locale = moneyLocale());
QString shortDateText(const QDate& date, const QLocale& locale = moneyLocale());
// Reads text written by shortDateText back; an invalid QDate when it is not a date.
QDate dateFromShortText(const QString& text, const QLocale& locale = moneyLocale());
