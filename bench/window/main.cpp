// Proposal book window benchmark: a book of 10,000 proposals, the Proposals window opened
// (the book read, the table filled, the window shown and painted) and a search typed into
// it key by key (each key's filter and the table painted again), timed run by run.
//
//   bench_window [proposals] [runs]
//
// proposals: the size of the book, 10,000 by default; runs: timed openings, 15 by default.
// Without a DISPLAY it runs on the offscreen platform.

#include "AppInfo.h"
#include "Desktop.h"
#include "Fonts.h"
#include "FormWindow.h"
#include "ProposalBook.h"
#include "RecordingDesktop.h"
#include "app/frmStartup.h"
#include "book/ProposalsWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double elapsedMs(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

const char* const Surnames[] = {"Smith",    "Johnson", "Garcia", "Miller", "Nguyen",  "Okafor",
                                "Kowalski", "Dubois",  "Rossi",  "Tanaka", "Schmidt", "Haddad",
                                "Larsen",   "Moreau",  "Silva",  "Walsh"};
const char* const Jobs[] = {
    "a new roof on the detached garage",     "the kitchen remodel with new cabinets",
    "gutters and downspouts on the house",   "a cedar fence along the back line",
    "interior painting of three bedrooms",   "a concrete driveway and walk",
    "replacement windows on the south side", "a deck with composite boards"};

Proposal sampleProposal() {
    Proposal proposal;
    proposal.date = QDate(2026, 12, 15);
    proposal.business.name = QStringLiteral("Ace Roofing Co.");
    proposal.customer = {"Jane Customer", "12 Elm Street", "Springfield", "IL",
                         "62701",         "(217) 555-0100"};
    proposal.body =
        QStringLiteral("We hereby propose to furnish the materials and \r\nperform the labor");
    proposal.price = QStringLiteral("$12,000.00");
    proposal.validityDays = QStringLiteral("30");
    proposal.payments = {{"12/20/2026", "$4,000.00"}, {"1/15/2027", "$8,000.00"}};
    return proposal;
}

// The book of `count` proposals: the first kept through the book, which makes the file, the
// others as copies of its row with their own customer, body, price and date, in one
// transaction (the book mirrors itself after every change, which a bulk fill need not wait for).
void fillBook(int count) {
    Proposal first = sampleProposal();
    TheBook().save(first);
    const QString path = TheBook().path();
    closeTheBook();
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-fill"));
        db.setDatabaseName(path);
        db.open();
        QSqlQuery read(db);
        read.exec(QStringLiteral("SELECT * FROM proposals WHERE number = 1"));
        read.next();
        const QSqlRecord row = read.record();
        QStringList names;
        QStringList marks;
        for (int field = 0; field < row.count(); ++field) {
            names << row.fieldName(field);
            marks << QStringLiteral("?");
        }
        db.transaction();
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO proposals (%1) VALUES (%2)")
                           .arg(names.join(u','), marks.join(u',')));
        QSqlQuery payment(db);
        payment.prepare(QStringLiteral(
            "INSERT INTO payments (number, slot, date, amount) VALUES (?, ?, ?, ?)"));
        for (int number = 2; number <= count; ++number) {
            const QString surname = QString::fromLatin1(Surnames[number % 16]);
            const QString job = QString::fromLatin1(Jobs[number % 8]);
            for (int field = 0; field < row.count(); ++field) {
                const QString name = row.fieldName(field);
                QVariant value = row.value(field);
                if (name == QLatin1String("number"))
                    value = number;
                else if (name == QLatin1String("customer_name"))
                    value = QStringLiteral("Customer %1 %2").arg(number).arg(surname);
                else if (name == QLatin1String("customer_street"))
                    value = QStringLiteral("%1 Elm Street").arg(number % 900 + 1);
                else if (name == QLatin1String("body"))
                    value =
                        QStringLiteral(
                            "We hereby propose to furnish the materials and \r\nperform the labor "
                            "necessary for the completion of \r\n%1, job %2, with all permits, "
                            "clean-up and haul-away included.\r\n\r\nAll material is gauranteed "
                            "to be as specified, and the work to be performed in accordance with "
                            "the drawings and specifications submitted for above work and "
                            "completed in substantial workmanlike manner")
                            .arg(job)
                            .arg(number);
                else if (name == QLatin1String("price"))
                    value = QStringLiteral("$%1.00").arg(
                        QLocale(QLocale::English).toString(500 + number * 7 % 40000));
                else if (name == QLatin1String("date"))
                    value = QDate(2020, 1, 1).addDays(number % 2500).toString(Qt::ISODate);
                insert.addBindValue(value);
            }
            insert.exec();
            for (int slot = 0; slot < 2; ++slot) {
                payment.addBindValue(number);
                payment.addBindValue(slot);
                payment.addBindValue(QStringLiteral("1/15/2027"));
                payment.addBindValue(QStringLiteral("$500.00"));
                payment.exec();
            }
        }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-fill"));
}

struct Timing {
    std::vector<double> times;
    double first = 0;
};

void report(const char* name, const Timing& timing, double goalMs) {
    const double med = median(timing.times);
    const double worst = *std::max_element(timing.times.begin(), timing.times.end());
    std::printf("%-40s median %7.2f ms, worst %7.2f ms, first %7.2f ms  goal %5.0f ms: %s\n", name,
                med, worst, timing.first, goalMs,
                worst < goalMs ? "MET (every run)"
                : med < goalMs ? "MET by the median, NOT by the worst run"
                               : "NOT MET");
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 10000;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 15;

    QTemporaryDir folder;
    App::setAppFolder(folder.path());
    RecordingDesktop desktop; // no box waits for an answer
    QElapsedTimer fill;
    fill.start();
    fillBook(count);
    std::printf("Proposals window on a book of %d proposals (%s platform); book made in %.0f ms\n",
                count, qPrintable(QGuiApplication::platformName()), elapsedMs(fill));

    QWidget& owner = frmStartup.window();
    // The book file opened and examined, as the window's first opening in a run does it.
    QElapsedTimer opened;
    opened.start();
    TheBook();
    const double bookOpenMs = elapsedMs(opened);
    std::printf("book opened and examined                 %7.2f ms\n", bookOpenMs);
    Timing opening;
    for (int run = 0; run <= runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        ProposalsWindow& window = ProposalsWindow::showOver(&owner);
        QCoreApplication::processEvents();
        window.repaint(); // painted, rows and all
        const double ms = elapsedMs(timer);
        if (run == 0)
            opening.first = ms; // opens the book file too
        else
            opening.times.push_back(ms);
        if (run < runs)
            delete &window;
    }
    report("window shown (book read, table painted)", opening, 150);

    ProposalsWindow& window = *ProposalsWindow::current();
    const QString search = QStringLiteral("smith");
    Timing keys;
    Timing filtering; // the filter alone, without the table's repaint
    int shownAtEnd = 0;
    for (int round = 0; round < 4; ++round) {
        // Typed key by key, then erased key by key.
        QStringList steps;
        for (int length = 1; length <= search.size(); ++length)
            steps << search.left(length);
        for (int length = search.size() - 1; length >= 0; --length)
            steps << search.left(length);
        for (const QString& text : steps) {
            QElapsedTimer timer;
            timer.start();
            window.txtSearch->setText(text);
            filtering.times.push_back(elapsedMs(timer));
            window.table->viewport()->repaint();
            const double ms = elapsedMs(timer);
            if (round == 0 && keys.first == 0)
                keys.first = ms;
            keys.times.push_back(ms);
            if (text == search)
                shownAtEnd = window.table->model()->rowCount();
        }
    }
    report("each keystroke's filter (and repaint)", keys, 16);
    filtering.first = keys.first;
    report("  of which the filter alone", filtering, 16);
    std::printf("  \"%s\" shows %d of %d proposals; %zu keystrokes timed\n", qPrintable(search),
                shownAtEnd, count, keys.times.size());
    delete &window;
    closeTheBook();
    return 0;
}
