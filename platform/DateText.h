#pragma once

#include <QDate>
#include <QString>

// The short date text: the locale's short format with a four-digit year.
QString shortDateFormat();
QString shortDateText(const QDate& date);
// Reads text written by shortDateText back; an invalid QDate when it is not a date.
QDate dateFromShortText(const QString& text);
