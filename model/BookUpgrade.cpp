/*
 * Rewrites a first-format book, whose dates and amounts were texts, into the tables of BookSchema,
 * all in one transaction so that a failure leaves the old book as it was. The old tables are
 * renamed, the new ones made, and each proposal is read, converted and inserted with its payments;
 * then the last number given is carried over and the old tables are dropped. The report travels
 * through every step: its error stops the upgrade, while its count of unreadable proposals does
 * not.
 */
#include "BookUpgrade.h"

#include "BookSchema.h"
#include "Currency.h"
#include "DateText.h"
#include "Proposal.h"
#include "RuntimeError.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace {

// The texts of one payment of the first format.
struct OldPayment {
    QString date;
    QString amount;
};

// The locales a first-format book was likely written in, this run's first: its amounts
// carry the locale's currency symbol, and its dates follow its short date format.
QList<QLocale> likelyLocales() {
    // The order matters, since readValues() takes the first locale that fits and a text may fit
    // several. The list holds 14 locales when this run's is among those named, otherwise 15.
    QList<QLocale> locales{moneyLocale()};
    for (const char* name : {"en_US", "en_GB", "en_CA", "en_AU", "de_DE", "de_AT", "de_CH", "fr_FR",
                             "fr_CA", "es_ES", "es_MX", "it_IT", "nl_NL", "ja_JP"}) {
        const QLocale locale{QLatin1String(name)};
        if (!locales.contains(locale))
            locales << locale;
    }
    return locales;
}

// Blank and unreadable texts both give no amount, so a caller that must tell them apart tests for
// blank first, as readValues() does.
std::optional<Currency> amountIn(const QString& text, const QLocale& locale) {
    if (text.trimmed().isEmpty())
        return std::nullopt;
    try {
        return Currency::parse(text, locale);
    } catch (const RuntimeError&) {
        return std::nullopt;
    }
}

// Reads the price and the payments in the first locale that reads every one of them.
// False when none does; what the locale of this run reads is then kept.
bool readValues(const QString& price, const QList<OldPayment>& payments, Proposal& proposal) {
    const QList<QLocale> locales = likelyLocales();
    for (const QLocale& locale : locales) {
        // Blank texts count as read. One locale has to fit the price and all payments together,
        // because a single amount or date could fit the wrong one.
        const auto readsAll = [&] {
            if (!price.trimmed().isEmpty() && !amountIn(price, locale))
                return false;
            for (const OldPayment& payment : payments) {
                if (!payment.amount.trimmed().isEmpty() && !amountIn(payment.amount, locale))
                    return false;
                if (!payment.date.trimmed().isEmpty() &&
                    !dateFromShortText(payment.date, locale).isValid())
                    return false;
            }
            return true;
        };
        // The comparison of addresses finds the last round, so `locale` must stay a reference into
        // the list. If the last locale fails too, the first is chosen: what it can read is kept,
        // the rest becomes NULL, and the result is false.
        if (readsAll() || &locale == &locales.last()) {
            const QLocale chosen = readsAll() ? locale : locales.first();
            proposal.locale = chosen.name();
            proposal.price = amountIn(price, chosen);
            for (const OldPayment& payment : payments)
                proposal.payments.append(
                    {dateFromShortText(payment.date, chosen), amountIn(payment.amount, chosen)});
            return readsAll();
        }
    }
    return false;
}

// Keeps the error at once, before another statement on the same query replaces it.
bool exec(QSqlQuery& query, const QString& statement, UpgradeReport& report) {
    if (query.exec(statement))
        return true;
    report.error = query.lastError();
    return false;
}

// Leaves the transaction to the caller: each return of false has set report.error and counts on a
// rollback.
bool upgrade(QSqlDatabase& db, UpgradeReport& report) {
    QSqlQuery query(db);
    // Frees the two names for the new tables, while the old rows stay readable until the end.
    if (!exec(query, QStringLiteral("ALTER TABLE proposals RENAME TO first_proposals"), report) ||
        !exec(query, QStringLiteral("ALTER TABLE payments RENAME TO first_payments"), report))
        return false;
    for (const QString& statement : BookSchema::createStatements())
        if (!exec(query, statement, report))
            return false;

    QSqlQuery old(db);
    old.setForwardOnly(true);
    if (!exec(old,
              QStringLiteral(
                  "SELECT number, date, status, business_name, business_address1,"
                  " business_address2, business_city, business_state, business_zip,"
                  " business_phone, business_fax, customer_name, customer_street, customer_city,"
                  " customer_state, customer_zip, customer_telephone, body, price,"
                  " validity_days, plan FROM first_proposals ORDER BY number"),
              report))
        return false;
    const QList<BookSchema::ProposalColumn>& columns = BookSchema::proposalColumns();
    QSqlQuery insert(db);
    // The revision column has no default, so it is given here: each upgraded proposal starts at 1.
    insert.prepare(
        QStringLiteral("INSERT INTO proposals (revision, %1) VALUES (1, %2)")
            .arg(BookSchema::proposalColumnList(), BookSchema::placeholders(int(columns.size()))));
    QSqlQuery payment(db);
    payment.prepare(QStringLiteral(
        "INSERT INTO payments (number, slot, due_on, amount_cents) VALUES (?, ?, ?, ?)"));
    QSqlQuery oldPayments(db);
    oldPayments.prepare(
        QStringLiteral("SELECT date, amount FROM first_payments WHERE number = ? ORDER BY slot"));
    int highest = 0;
    while (old.next()) {
        Proposal proposal;
        proposal.number = old.value(0).toInt();
        highest = std::max(highest, proposal.number);
        proposal.date = BookSchema::dateFrom(old.value(1));
        proposal.status =
            statusFromName(old.value(2).toString()).value_or(ProposalStatus::NotPrinted);
        // The values fill the blocks in the order in which their fields are declared, so the
        // select above has to name the columns in that order.
        proposal.business = {old.value(3).toString(), old.value(4).toString(),
                             old.value(5).toString(), old.value(6).toString(),
                             old.value(7).toString(), old.value(8).toString(),
                             old.value(9).toString(), old.value(10).toString()};
        proposal.customer = {old.value(11).toString(), old.value(12).toString(),
                             old.value(13).toString(), old.value(14).toString(),
                             old.value(15).toString(), old.value(16).toString()};
        proposal.body = old.value(17).toString();
        proposal.validityDays = old.value(19).toString();
        proposal.plan = planFromName(old.value(20).toString()).value_or(PaymentPlan::DownAndFinal);

        oldPayments.addBindValue(proposal.number);
        if (!oldPayments.exec()) {
            report.error = oldPayments.lastError();
            return false;
        }
        QList<OldPayment> payments;
        while (oldPayments.next())
            payments.append({oldPayments.value(0).toString(), oldPayments.value(1).toString()});
        // The price, column 18, is read only here, because its locale is found together with the
        // payments.
        if (!readValues(old.value(18).toString(), payments, proposal))
            ++report.unreadable;

        // Bound in the order of proposalColumns(), as the insert names them; after exec() the
        // binding starts again at the first mark.
        for (const BookSchema::ProposalColumn& column : columns)
            insert.addBindValue(column.write(proposal));
        if (!insert.exec()) {
            report.error = insert.lastError();
            return false;
        }
        // Slots are counted anew from 0 in their old order, so old slots 1 and 3 become 0 and 1.
        for (int slot = 0; slot < proposal.payments.size(); ++slot) {
            payment.addBindValue(proposal.number);
            payment.addBindValue(slot);
            payment.addBindValue(BookSchema::dateValue(proposal.payments[slot].date));
            payment.addBindValue(BookSchema::centsValue(proposal.payments[slot].amount));
            if (!payment.exec()) {
                report.error = payment.lastError();
                return false;
            }
        }
    }
    // The first format numbered with SQLite's own sequence, which remembers deleted numbers.
    QSqlQuery sequence(db);
    // With proposals up to 41 left and 43 the last one given, this raises `highest` to 43 and the
    // next proposal gets 44. If the query fails, the highest number found in the rows stands.
    if (sequence.exec(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = "
                                     "'first_proposals' OR name = 'proposals'")))
        while (sequence.next())
            highest = std::max(highest, sequence.value(0).toInt());
    QSqlQuery numbers(db);
    numbers.prepare(QStringLiteral("UPDATE book_numbers SET last_given = ?"));
    numbers.addBindValue(highest);
    if (!numbers.exec()) {
        report.error = numbers.lastError();
        return false;
    }
    // Both selects on the old tables have been read to their end by now; SQLite refuses to drop a
    // table that a statement is still reading.
    return exec(query, QStringLiteral("DROP TABLE first_payments"), report) &&
           exec(query, QStringLiteral("DROP TABLE first_proposals"), report);
}

} // namespace

// The connection must have no transaction open. After a failure, the count of unreadable proposals
// covers only those reached before it.
UpgradeReport upgradeFirstBook(QSqlDatabase& db) {
    UpgradeReport report;
    if (!db.transaction()) {
        report.error = db.lastError();
        return report;
    }
    if (!upgrade(db, report)) {
        db.rollback();
        return report;
    }
    // A commit that fails can leave the transaction open, hence the rollback, with the error taken
    // first.
    if (!db.commit()) {
        report.error = db.lastError();
        db.rollback();
    }
    return report;
}
