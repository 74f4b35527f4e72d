/*
 * Fills a proposal book with made-up rows and, apart from that, builds one fixed proposal in
 * memory. ProposalBook first creates the file and its tables; a second, direct connection then
 * inserts proposals and payments through the column map of BookSchema, sets the number counter and
 * writes the copy. That order matters: the inserts need the tables, and the copy needs the rows
 * committed. The random choices share one generator with a fixed seed, so adding, removing or
 * moving a draw changes the rows that come after it.
 */
#include "BookGenerator.h"

#include "BookSchema.h"
#include "ProposalBook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace {

const char* const Given[] = {"Pat",  "Sam",   "Alex",   "Jordan", "Maria", "José",  "Chen",
                             "Anna", "David", "Fatima", "Olga",   "Kwame", "Sofia", "Liam",
                             "Emma", "Noah",  "Ava",    "Lucas",  "Mia",   "Zoë"};
const char* const Surnames[] = {"Smith",    "Johnson", "Garcia",   "Müller", "Nguyen",  "Okafor",
                                "Kowalski", "Dubois",  "Rossi",    "Tanaka", "Schmidt", "Haddad",
                                "Larsen",   "Moreau",  "Silva",    "Walsh",  "Brown",   "Davis",
                                "Martínez", "Wilson",  "Anderson", "Thomas", "Lee",     "Harris"};
const char* const Streets[] = {"Elm Street", "Oak Avenue",  "Maple Drive", "Cedar Lane",
                               "Pine Road",  "Main Street", "Hill Court",  "Lake Shore Drive"};
const char* const Towns[] = {"Springfield", "Riverton", "Fairview", "Greenville",
                             "Madison",     "Clinton",  "Salem",    "Georgetown"};
const char* const Sentences[] = {
    "Tear-off of the existing shingles down to the deck and disposal of all debris.",
    "Replacement of damaged decking at the going rate per sheet, as found during tear-off.",
    "Ice and water shield along the eaves and in the valleys, synthetic underlayment elsewhere.",
    "New drip edge, pipe boots and step flashing where the roof meets the walls.",
    "Architectural shingles in the colour chosen by the owner, with matching ridge caps.",
    "Seamless aluminium gutters, five inch, with downspouts at each corner of the house.",
    "Demolition of the existing kitchen cabinets and counters, with protection of the floors.",
    "New base and wall cabinets in maple, soft-close hinges, and quartz counter tops.",
    "Interior painting of the walls and ceilings, two coats, with minor drywall repairs.",
    "A cedar fence six feet high along the back line, with one walk gate and one drive gate.",
    "A concrete driveway four inches thick on compacted gravel, with control joints.",
    "Replacement windows, double hung, low-E glass, trimmed inside and out.",
    "A composite deck of twelve by sixteen feet with railings and three steps to the lawn.",
    "All permits and inspections are included; the owner keeps pets indoors during the work.",
    "Work to begin within two weeks of acceptance and to take about five working days."};
const char* const Plans[] = {"down and final", "in full", "schedule"};
// "printed" stands three times among the five, so an even draw gives it to about three proposals
// in five.
const char* const Statuses[] = {"printed", "printed", "printed", "not printed", "print failed"};

struct Customer {
    CustomerBlock block;
};

// Adds whole sentences until the text is long enough, then cuts it to exactly the length asked
// for, often in mid-sentence. The opening takes 115 characters, so it survives whole at the 200 or
// more that generateBook asks for.
QString bodyOfLength(QRandomGenerator& random, int length) {
    QString body = QStringLiteral("We hereby propose to furnish the materials and \r\nperform the "
                                  "labor necessary for the completion of the following:\r\n");
    while (body.size() < length) {
        body += QString::fromUtf8(Sentences[random.bounded(int(std::size(Sentences)))]);
        // About one sentence in five ends its line; the others run on after a space.
        body += random.bounded(5) == 0 ? QStringLiteral("\r\n") : QStringLiteral(" ");
    }
    body.truncate(length);
    return body;
}

// The call under test runs as the second argument, so lastError() already holds its result here.
// qFatal ends the process, so no benchmark goes on with a half-filled book.
void check(QSqlQuery& query, bool ok) {
    if (!ok)
        qFatal("book generator: %s", qPrintable(query.lastError().text()));
}

} // namespace

GeneratedBook generateBook(const QString& path, const QString& backupPath, int proposals,
                           int years) {
    // The program's own book makes the file and its tables.
    { ProposalBook made(path, backupPath); }
    // VACUUM INTO fails when its target already exists and is not empty, so a copy left at this
    // path has to go first.
    QFile::remove(backupPath);
    // The fixed seed repeats the same draws on each run, which keeps timings of different runs
    // comparable.
    QRandomGenerator random(20261215);
    GeneratedBook made;
    qint64 bodyCharacters = 0;
    QList<CustomerBlock> customers;
    const QDate last(2026, 12, 15);
    // Years count as 365 days, leap days ignored. The dates below spread evenly over this span:
    // with 10 years and 1,000 proposals, number 500 falls 3650 - 1825 = 1825 days before the last
    // date, and number 1000 on the date itself. The product there is taken in 64 bits, as 3650
    // times some 600,000 proposals would overflow an int.
    const int days = years * 365;
    {
        // The inner block makes the connection handle and its queries go out of scope before
        // removeDatabase() below, which needs the connection to be out of use.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("book-generator"));
        db.setDatabaseName(path);
        if (!db.open())
            qFatal("book generator: cannot open %s", qPrintable(path));
        // Without a transaction SQLite would commit each insert on its own, which is very slow for
        // a large book.
        db.transaction();
        // The same map gives the number of placeholders and, further down, the bound values.
        // Binding is by position, so proposalColumnList() must name the columns in the order of
        // this list; revision is written as a literal and stays outside it.
        const QList<BookSchema::ProposalColumn>& columns = BookSchema::proposalColumns();
        QSqlQuery insert(db);
        check(insert, insert.prepare(QStringLiteral("INSERT INTO proposals (revision, %1) VALUES "
                                                    "(1, %2)")
                                         .arg(BookSchema::proposalColumnList(),
                                              BookSchema::placeholders(int(columns.size())))));
        QSqlQuery payment(db);
        check(payment,
              payment.prepare(QStringLiteral("INSERT INTO payments (number, slot, "
                                             "due_on, amount_cents) VALUES (?, ?, ?, ?)")));
        for (int number = 1; number <= proposals; ++number) {
            Proposal proposal;
            proposal.number = number;
            // Oldest first: the numbers follow the dates.
            proposal.date = last.addDays(-days + qint64(days) * number / proposals);
            proposal.locale = QStringLiteral("en_US");
            proposal.business = {
                "Ace Roofing Co.", "1 Main St",     "", "Springfield", "IL", "62701",
                "(217) 555-0199",  "(217) 555-0198"};
            // The first proposal finds the list empty and makes a new customer without drawing for
            // a return.
            if (!customers.isEmpty() && random.bounded(4) == 0) {
                proposal.customer = customers[random.bounded(int(customers.size()))];
            } else {
                // The count of customers so far gives the street, ZIP code and phone number.
                // Customer 42 lives at number 52, Pine Road is not reached but Maple Drive is (42
                // % 8 = 2), with ZIP 62742 and phone 555-0042. Two customers who draw the same
                // name thus still differ, until the phone numbers repeat after 10,000.
                const int n = int(customers.size());
                proposal.customer = {
                    QStringLiteral("%1 %2").arg(
                        QString::fromUtf8(Given[random.bounded(int(std::size(Given)))]),
                        QString::fromUtf8(Surnames[random.bounded(int(std::size(Surnames)))])),
                    QStringLiteral("%1 %2")
                        .arg(n % 990 + 10)
                        .arg(QString::fromLatin1(Streets[n % int(std::size(Streets))])),
                    QString::fromLatin1(Towns[random.bounded(int(std::size(Towns)))]),
                    QStringLiteral("IL"),
                    QStringLiteral("%1").arg(62700 + n % 90),
                    QStringLiteral("(217) 555-%1").arg(n % 10000, 4, 10, QLatin1Char('0'))};
                // Only new customers are added, so the size of the list is also the customer count
                // reported at the end.
                customers << proposal.customer;
            }
            // 200 to 4,000 characters: most under 2,000, some long ones; 1,600 on average.
            const int length =
                random.bounded(100) < 72 ? 200 + random.bounded(1800) : 2000 + random.bounded(2000);
            proposal.body = bodyOfLength(random, length);
            bodyCharacters += proposal.body.size();
            // Whole dollars, from 300 to 60,299, held as cents.
            const qint64 cents = (300 + random.bounded(60000)) * qint64(100);
            proposal.price = Currency::fromCents(cents);
            proposal.validityDays = QStringLiteral("30");
            // The plan follows from the number, not from a draw: 1 is in full, 2 a schedule, 3
            // down and final, and so on in turn. The result is used without a test, so each name
            // in Plans must be one that planFromName() knows.
            proposal.plan = planFromName(QString::fromLatin1(Plans[number % 3])).value();
            proposal.status =
                statusFromName(QString::fromLatin1(Statuses[random.bounded(5)])).value();
            // A schedule has one to eight payments: number 5 gets 1 + 5 = 6, number 8 gets 1 + 0 =
            // 1.
            const int count = proposal.plan == PaymentPlan::InFull         ? 1
                              : proposal.plan == PaymentPlan::DownAndFinal ? 2
                                                                           : 1 + number % 8;
            qint64 left = cents;
            for (int slot = 0; slot < count; ++slot) {
                // The division drops the odd cents, so the last payment takes what is left and the
                // payments add up to the price. 100,000 cents in six parts make five of 16,666 and
                // a last one of 16,670.
                const qint64 amount = slot == count - 1 ? left : cents / count;
                left -= amount;
                proposal.payments.append(
                    {proposal.date.addDays(14 + 30 * slot), Currency::fromCents(amount)});
            }
            // Running the query starts the positions again from the first, so the one prepared
            // statement serves each proposal in turn.
            for (const BookSchema::ProposalColumn& column : columns)
                insert.addBindValue(column.write(proposal));
            check(insert, insert.exec());
            for (int slot = 0; slot < proposal.payments.size(); ++slot) {
                payment.addBindValue(number);
                payment.addBindValue(slot);
                payment.addBindValue(BookSchema::dateValue(proposal.payments[slot].date));
                payment.addBindValue(BookSchema::centsValue(proposal.payments[slot].amount));
                check(payment, payment.exec());
            }
        }
        // The rows went in directly, with numbers from the loop, so the stored last number is set
        // to the highest of them.
        QSqlQuery numbers(db);
        check(
            numbers,
            numbers.exec(QStringLiteral("UPDATE book_numbers SET last_given = %1").arg(proposals)));
        // SQLite refuses to VACUUM inside an open transaction, so the commit has to come before
        // the copy.
        db.commit();
        // The copy, whole, as the book writes it.
        QDir().mkpath(QFileInfo(backupPath).absolutePath());
        QSqlQuery copy(db);
        check(copy, copy.prepare(QStringLiteral("VACUUM INTO ?")));
        copy.addBindValue(backupPath);
        check(copy, copy.exec());
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("book-generator"));
    made.proposals = proposals;
    made.customers = int(customers.size());
    // An empty book has no average; the test avoids a division by zero.
    made.averageBodyLength = proposals ? double(bodyCharacters) / proposals : 0;
    made.bytes = QFileInfo(path).size();
    return made;
}

// Nothing here is random or stored. Number, plan and status keep the defaults of Proposal, so a
// caller that depends on them has to set them.
Proposal typicalProposal() {
    Proposal proposal;
    proposal.date = QDate(2026, 12, 15);
    proposal.business = {"Ace Roofing Co.", "1 Main St",      "", "Springfield", "IL",
                         "62701",           "(217) 555-0199", ""};
    proposal.customer = {"Jane Customer", "12 Elm Street", "Springfield", "IL",
                         "62704",         "(217) 555-0100"};
    proposal.body =
        QStringLiteral("We hereby propose to furnish the materials and \r\nperform the labor "
                       "necessary for the completion of \r\n"
                       "a new roof on the detached garage: tear-off of the existing shingles down "
                       "to the deck, replacement "
                       "of damaged decking at the going rate per sheet, ice and water shield along "
                       "the eaves and valleys, "
                       "synthetic underlayment, drip edge, architectural shingles in the colour "
                       "chosen by the owner, ridge "
                       "vent, new pipe boots and flashing, and removal of all debris.\r\n\r\n"
                       "All material is gauranteed to be as specified, and the work to be "
                       "performed in accordance with the "
                       "drawings and specifications submitted for above work and completed in "
                       "substantial workmanlike manner");
    proposal.locale = "en_US";
    proposal.price = Currency::fromCents(1200000);
    proposal.validityDays = "30";
    // The two payments, 4,000 and 8,000 dollars, add up to the price of 12,000; change them
    // together.
    proposal.payments = {{QDate(2026, 12, 20), Currency::fromCents(400000)},
                         {QDate(2027, 1, 15), Currency::fromCents(800000)}};
    return proposal;
}
