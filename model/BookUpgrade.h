#pragma once

#include <QSqlDatabase>
#include <QSqlError>

// Brings a book of the first format (amounts and dates kept as the screen showed them,
// "$1,500.00" and "12/20/2026") up to the present one, in one transaction: amounts become
// whole cents and dates ISO dates, each proposal with the locale its page was made in.
struct UpgradeReport {
    QSqlError error;    // valid when the upgrade failed; the book is then as it was
    int unreadable = 0; // proposals kept without an amount or a date that could not be read
};
UpgradeReport upgradeFirstBook(QSqlDatabase& db);
