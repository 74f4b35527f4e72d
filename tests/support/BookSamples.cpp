/*
 * Builds sample proposals as plain values, and reads or makes database files for tests.
 * downAndFinal fills in a whole proposal and the other samples change a copy of one, so an edit
 * there reaches inFull, eightPayments and nonLatin directly, and emptySlot through eightPayments.
 * numbersIn reads through everyProposal, which opens the book read-only for the length of one
 * call.
 */
#include "BookSamples.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace BookSamples {

Proposal downAndFinal() {
    Proposal proposal;
    proposal.date = QDate(2026, 12, 15);
    proposal.locale = "en_US";
    proposal.business = {"Ace Roofing Co.", "1 Main St",      "Suite 2",       "Springfield", "IL",
                         "62701",           "(217) 555-0199", "(217) 555-0198"};
    proposal.customer = {"Pat Doe", "12 Elm Street", "Springfield",
                         "IL",      "62704",         "(217) 555-0100"};
    proposal.body =
        "We hereby propose to furnish the materials and \r\nreplace the roof.\r\n\r\nAll material";
    proposal.price = Currency::fromCents(150000);
    proposal.validityDays = "30";
    proposal.plan = PaymentPlan::DownAndFinal;
    // The payments add up to the price: 50000 + 100000 = 150000 cents. A change to one amount
    // needs a change to the other or to the price.
    proposal.payments = {{QDate(2026, 12, 20), Currency::fromCents(50000)},
                         {QDate(2027, 1, 15), Currency::fromCents(100000)}};
    return proposal;
}

Proposal inFull() {
    Proposal proposal = downAndFinal();
    proposal.plan = PaymentPlan::InFull;
    proposal.payments = {{QDate(2027, 1, 15), Currency::fromCents(150000)}};
    return proposal;
}

Proposal eightPayments() {
    Proposal proposal = downAndFinal();
    proposal.plan = PaymentPlan::Schedule;
    proposal.payments.clear();
    // Eight payments of 18750 cents make 150000, the price taken over from downAndFinal.
    for (int month = 1; month <= 8; ++month)
        proposal.payments.append({QDate(2027, month, 1), Currency::fromCents(18750)});
    return proposal;
}

Proposal nonLatin() {
    Proposal proposal = downAndFinal();
    proposal.locale = "de_DE";
    proposal.business.name = "Dachdeckerei Müller & Söhne";
    proposal.customer.name = "Zoë Ångström\r\nΚωνσταντίνος";
    proposal.customer.city = "Москва";
    // Quotes, a semicolon and SQL words show up text that is pasted into a statement instead of
    // bound. The last character takes two UTF-16 units in a QString.
    proposal.body =
        "屋根の葺き替え — «toiture» 'quoted' \"double\" ; DROP TABLE proposals; --\r\n🏠";
    proposal.validityDays = "dreißig";
    return proposal;
}

Proposal emptySlot() {
    Proposal proposal = eightPayments();
    proposal.payments.resize(3);
    // The gap lies between two filled slots, January 1 and March 1, so a reader that drops empty
    // slots would move the third payment up.
    proposal.payments[1] = {QDate(), std::nullopt};
    proposal.customer = {};
    proposal.body.clear();
    proposal.price.reset();
    return proposal;
}

QList<Proposal> everyProposal(const QString& path) {
    ProposalBook book(path, path + ".no-copy", ProposalBook::Access::ReadOnly);
    QList<Proposal> proposals;
    for (const ProposalSummary& summary : book.list())
        proposals << *book.load(summary.number);
    return proposals;
}

QList<int> numbersIn(const QString& path) {
    QList<int> numbers;
    for (const Proposal& proposal : everyProposal(path))
        numbers << proposal.number;
    return numbers;
}

void writeForeignDatabase(const QString& path) {
    {
        // The inner block ends the lives of db and query before removeDatabase, which must not be
        // called while a connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "foreign");
        db.setDatabaseName(path);
        if (!db.open())
            qFatal("cannot make %s", qPrintable(path));
        QSqlQuery query(db);
        // Opening alone leaves the file empty; the first table makes SQLite write its header.
        query.exec("CREATE TABLE notes (text TEXT)");
        db.close();
    }
    QSqlDatabase::removeDatabase("foreign");
}

} // namespace BookSamples
