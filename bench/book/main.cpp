// Proposal book benchmark: keeping one proposal, as the proposal form does before the
// printer dialog opens: the proposal written under the next number and its copy in Backup
// brought up to date. Timed run by run in books of 0 to 10,000 proposals; medians against
// the goal of 20 ms. The first save of a run, which writes the copy whole, is shown apart
// and not counted.
//
//   bench_book [runs]
//
// runs: timed saves in each book, 30 by default. The books are filled by copying rows
// inside the database, which is far quicker than saving each one.

#include "ProposalBook.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr double GoalMs = 20;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// A proposal of the usual size: a body of some 900 characters and two payments.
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
    proposal.price = "$12,000.00";
    proposal.validityDays = "30";
    proposal.payments = {{"12/20/2026", "$4,000.00"}, {"1/15/2027", "$8,000.00"}};
    return proposal;
}

// Doubles the proposals of the book file until it holds `count`, then trims it to that.
void fill(const QString& path, int count) {
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        db.setDatabaseName(path);
        if (!db.open())
            qFatal("cannot open %s", qPrintable(path));
        QSqlQuery query(db);
        const auto exec = [&](const QString& statement) {
            if (!query.exec(statement))
                qFatal("%s", qPrintable(query.lastError().text()));
        };
        exec(QStringLiteral("BEGIN"));
        for (;;) {
            exec(QStringLiteral("SELECT count(*) FROM proposals"));
            query.next();
            const int have = query.value(0).toInt();
            if (have >= count)
                break;
            exec(
                QStringLiteral(
                    "INSERT INTO proposals (date, status, business_name, business_address1,"
                    " business_address2, business_city, business_state, business_zip,"
                    " business_phone, business_fax, customer_name, customer_street, customer_city,"
                    " customer_state, customer_zip, customer_telephone, body, price, validity_days,"
                    " plan) SELECT date, status, business_name, business_address1, "
                    "business_address2,"
                    " business_city, business_state, business_zip, business_phone, business_fax,"
                    " customer_name, customer_street, customer_city, customer_state, customer_zip,"
                    " customer_telephone, body, price, validity_days, plan FROM proposals LIMIT %1")
                    .arg(count - have));
        }
        exec(QStringLiteral(
            "INSERT INTO payments (number, slot, date, amount) SELECT number, 0, '12/20/2026',"
            " '$4,000.00' FROM proposals WHERE number NOT IN (SELECT number FROM payments)"));
        exec(QStringLiteral("COMMIT"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 30;
    std::printf("keeping one proposal: written under the next number, its copy in Backup "
                "brought up to date\n"
                "runs per book: %d; goal: median under %.0f ms\n",
                runs, GoalMs);
    for (const int size : {0, 100, 1000, 10000}) {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("Proposals.db"));
        const QString backup = folder.filePath(QStringLiteral("Backup/Proposals.db"));
        if (size > 0) {
            {
                ProposalBook seed(path, backup);
                Proposal first = typicalProposal();
                seed.save(first);
            }
            fill(path, size);
        }
        ProposalBook book(path, backup);
        std::vector<double> times;
        double firstMs = 0;
        for (int run = 0; run <= runs; ++run) { // run 0 writes the copy whole: not counted
            Proposal proposal = typicalProposal();
            QElapsedTimer timer;
            timer.start();
            book.save(proposal);
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            if (run > 0)
                times.push_back(ms);
            else
                firstMs = ms;
        }
        const double middle = median(times);
        std::printf("book of %5d proposals (%6.1f MB)  median %7.2f ms (min %7.2f, max %7.2f; "
                    "first of the run %7.2f)  goal < %.0f ms: %s\n",
                    size, double(QFileInfo(path).size()) / 1e6, middle,
                    *std::min_element(times.begin(), times.end()),
                    *std::max_element(times.begin(), times.end()), firstMs, GoalMs,
                    middle < GoalMs ? "met" : "NOT met");
    }
    return 0;
}
