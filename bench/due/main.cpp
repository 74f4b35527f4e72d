// Payments due benchmark: a realistic book of 10,000 proposals (BookGenerator) of which
// 2,000 are accepted, some with money received; timed: the payments due read from the
// book (what `larkspan --due` prints), the whole `larkspan --due` process, and the
// Payments Due window opened and painted. Goal: under 100 ms each.
//
//   bench_due [proposals] [runs]
//
// proposals: 10,000 by default (a fifth of them accepted); runs: 15 by default.
#include "AppInfo.h"
#include "BookGenerator.h"
#include "BookInUse.h"
#include "ProposalBook.h"
#include "RecordingDesktop.h"
#include "desk/PaymentsDueDialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr double GoalMs = 100;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double elapsedMs(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

void report(const char* what, const std::vector<double>& times) {
    const double middle = median(times);
    std::printf("%-46s median %7.2f ms, worst %7.2f ms  goal < %.0f ms: %s\n", what, middle,
                *std::max_element(times.begin(), times.end()), GoalMs,
                middle < GoalMs ? "met" : "NOT met");
}

// Every fifth proposal accepted, and every other accepted one's first payment received in part.
void acceptAFifth(const QString& path) {
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("due"));
        db.setDatabaseName(path);
        db.open();
        db.transaction();
        QSqlQuery query(db);
        query.exec(QStringLiteral("UPDATE proposals SET status = 'accepted', status_on = made_on "
                                  "WHERE number % 5 = 0"));
        query.exec(QStringLiteral("INSERT INTO receipts (number, seq, slot, received_on, "
                                  "amount_cents) SELECT number, 1, 0, due_on, amount_cents / 2 "
                                  "FROM payments WHERE slot = 0 AND number % 10 = 0"));
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("due"));
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const int count = argc > 1 ? std::max(10, atoi(argv[1])) : 10000;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 15;

    QTemporaryDir folder;
    App::setAppFolder(folder.path());
    RecordingDesktop desktop;
    desktop.todayDate = QDate(2026, 12, 15);
    generateBook(ProposalBook::defaultPath(), ProposalBook::defaultBackupPath(), count);
    acceptAFifth(ProposalBook::defaultPath());
    QFile::remove(ProposalBook::defaultBackupPath()); // written anew at the opening
    TheBook();
    const qsizetype due = TheBook().paymentsDue().size();
    std::printf("payments due on a book of %d proposals, %d accepted: %lld payments due\n", count,
                count / 5, qlonglong(due));

    std::vector<double> reading;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const QList<DuePayment> payments = TheBook().paymentsDue();
        const QList<DueTotals> totals = dueTotals(payments, desktop.todayDate);
        Q_UNUSED(totals);
        reading.push_back(elapsedMs(timer));
    }
    report("payments due read from the book", reading);

    std::vector<double> window;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        auto* dialog = new PaymentsDueDialog(nullptr);
        dialog->show();
        QCoreApplication::processEvents();
        dialog->repaint();
        window.push_back(elapsedMs(timer));
        delete dialog;
    }
    report("Payments Due window opened and painted", window);
    closeTheBook();

    // The command line, as a user runs it: a portable copy beside the book.
    const QString program = folder.filePath(QStringLiteral("larkspan"));
    if (QFile::copy(QStringLiteral(LARKSPAN_PROGRAM), program)) {
        std::vector<double> command;
        for (int run = 0; run < std::min(runs, 10); ++run) {
            QProcess process;
            QElapsedTimer timer;
            timer.start();
            process.start(program, {QStringLiteral("--due")});
            process.waitForFinished(60000);
            command.push_back(elapsedMs(timer));
            if (process.exitCode() != 0)
                std::printf("larkspan --due failed: %s\n",
                            process.readAllStandardError().constData());
        }
        report("larkspan --due, the whole process", command);
    }
    return 0;
}
