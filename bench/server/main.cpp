// Office book benchmark, in a book that already holds 10,000 realistic proposals
// (BookGenerator):
// - keeping one proposal, as the proposal form does before the printer dialog opens (a
//   number from the server's sequence, the proposal and its payments written, the other
//   estimators told), timed save by save: one estimator alone, then four estimators in
//   processes of their own saving at once. Goal: median under 20 ms per save, and no save
//   failing.
// - a connection lost (the server's end of it ended, as a restart does) and made anew: the
//   failing reading, the new connection and the reading again, as the program's one retry
//   does. Goal: under 1 s.
// - a colleague's change heard by an open Proposals window: the list's rows and its search
//   brought up to date for the proposal the change names, with its history line, against
//   the whole list read again as before. Goal: under 50 ms.
//
//   bench_server [runs] [ADDRESS]
//
// runs: saves per estimator, 200 by default; ADDRESS: a server's database
// (postgresql://user@host:port/database) whose book may be filled; without one a throw-away
// server is started on a Unix socket, as the tests do, but writing through to the disk.

#include "BookGenerator.h"
#include "ProposalBook.h"
#include "RuntimeError.h"
#include "ThrowawayServer.h"

#include "desk/ProposalTableModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlQuery>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr double GoalMs = 20;
constexpr int Estimators = 4;
constexpr int BookSize = 10000;

double percentile(std::vector<double> values, double share) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t at = std::min(values.size() - 1, size_t(share * double(values.size())));
    return values[at];
}

// One estimator: `runs` saves, each timed; prints "ms N" per save and "failed ..." per
// failure.
int writer(const ServerBook::ServerAddress& address, int runs) {
    try {
        ProposalBook book(address);
        for (int i = 0; i < runs; ++i) {
            Proposal proposal = typicalProposal();
            proposal.customer.name = QStringLiteral("Customer %1").arg(i);
            QElapsedTimer timer;
            timer.start();
            try {
                (void)book.save(proposal);
                std::printf("ms %.3f\n", double(timer.nsecsElapsed()) / 1e6);
            } catch (const RuntimeError& failure) {
                std::printf("failed %s\n", qPrintable(failure.description()));
            }
        }
        return 0;
    } catch (const RuntimeError& failure) {
        std::printf("failed %s\n", qPrintable(failure.description()));
        return 1;
    }
}

void verdict(const char* what, std::vector<double> times, double goalMs) {
    const double median = percentile(times, 0.5);
    std::printf("%-34s runs %5zu  median %6.2f ms  p95 %6.2f ms  worst %6.2f ms  goal < %.0f ms: "
                "%s\n",
                what, times.size(), median, percentile(times, 0.95), percentile(times, 1.0), goalMs,
                median < goalMs ? "met" : "NOT met");
}

// The server's end of the book's connection ended (pg_terminate_backend, as a restart ends
// it); then what the program's retry does: the reading fails, a new connection reads again.
void timeReconnect(const ServerBook::ServerAddress& address, int runs) {
    ServerBook::Connection killer(address);
    if (!killer.open()) {
        std::printf("reconnect: no connection to end others with\n");
        return;
    }
    std::vector<double> times;
    int failures = 0;
    for (int i = 0; i < runs; ++i) {
        auto book = std::make_unique<ProposalBook>(address);
        (void)book->count();
        QSqlQuery end(killer.db());
        if (!end.exec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                     "WHERE application_name = 'Larkspan' AND pid <> "
                                     "pg_backend_pid() AND datname = current_database()"))) {
            ++failures;
            continue;
        }
        QElapsedTimer timer;
        timer.start();
        try {
            (void)book->count();
            ++failures; // the connection was not lost after all
            continue;
        } catch (const RuntimeError&) {
            if (!book->connectionLost())
                ++failures;
        }
        try {
            book = std::make_unique<ProposalBook>(address);
            (void)book->count();
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
        } catch (const RuntimeError& failure) {
            ++failures;
            std::printf("  reconnect failed: %s\n", qPrintable(failure.description()));
        }
    }
    verdict("connection lost and made anew", times, 1000);
    if (failures > 0)
        std::printf("  %d of %d runs did not lose or regain the connection\n", failures, runs);
}

// An open window's list of the whole book, with its search index made; a colleague changes
// one proposal at a time, and the list reads that one again, as the window does when the
// change's notice names it.
void timeColleagueChange(const ServerBook::ServerAddress& address, int runs) {
    ProposalBook mine(address);
    ProposalBook colleague(address);
    ProposalTableModel rows([&mine] { return &mine; });
    ProposalFilter filter(&rows);
    QElapsedTimer whole;
    whole.start();
    rows.read(mine);
    rows.readAll();
    filter.rowsReadAgain();
    filter.setSearchText(QStringLiteral("gutter"));
    // The search's index is made while the window waits, reading every text again.
    while (!filter.searchIndexComplete())
        QCoreApplication::processEvents();
    const double wholeMs = double(whole.nsecsElapsed()) / 1e6;
    std::vector<double> times;
    const int highest = mine.list().last().number;
    for (int i = 0; i < runs; ++i) {
        const int number = highest - (i * 37) % (BookSize / 2);
        std::optional<Proposal> proposal = colleague.load(number);
        if (!proposal)
            continue;
        proposal->body += QStringLiteral(" Gutters cleaned.");
        (void)colleague.save(*proposal);
        QElapsedTimer timer;
        timer.start();
        if (!filter.proposalsChanged(mine, {number}) || !rows.readAgain(mine, {number}))
            break;
        (void)mine.events(number);
        (void)mine.changes(number);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("the whole list read, with its search index, as before: %.1f ms\n", wholeMs);
    verdict("a colleague's change read", times, 50);
}

struct Outcome {
    std::vector<double> times;
    int failures = 0;
};

void readWriter(QProcess& process, Outcome& outcome) {
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        if (line.startsWith("ms "))
            outcome.times.push_back(line.mid(3).toDouble());
        else if (line.startsWith("failed ")) {
            ++outcome.failures;
            std::printf("  %s\n", line.constData());
        }
    }
}

void report(const char* what, const Outcome& outcome) {
    const double median = percentile(outcome.times, 0.5);
    std::printf("%-34s saves %5zu  median %6.2f ms  p95 %6.2f ms  worst %6.2f ms  failed %d  "
                "goal < %.0f ms, none failed: %s\n",
                what, outcome.times.size(), median, percentile(outcome.times, 0.95),
                percentile(outcome.times, 1.0), outcome.failures, GoalMs,
                median < GoalMs && outcome.failures == 0 ? "met" : "NOT met");
}

// Fills the office book with a realistic 10,000 proposals, made as the local benches make
// theirs and copied in as Copy This Computer's Book to the Server would.
bool fill(const ServerBook::ServerAddress& address) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Proposals.db"));
    generateBook(path, folder.filePath(QStringLiteral("Backup/Proposals.db")), BookSize);
    ProposalBook here(path, folder.filePath(QStringLiteral("Backup/Proposals.db")),
                      ProposalBook::Access::ReadOnly);
    QList<ImportedProposal> rows;
    for (const ProposalSummary& summary : here.list())
        if (std::optional<Proposal> proposal = here.load(summary.number))
            rows.append({*proposal, here.receipts(summary.number), {}});
    ProposalBook office(address);
    (void)office.importProposals(rows);
    return office.list().size() >= BookSize;
}

} // namespace

int main(int argc, char* argv[]) {
    // The list's rows are the Proposals window's, which need an application of widgets.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.value(1) == QLatin1String("--writer")) {
        const std::optional<ServerBook::ServerAddress> address =
            ServerBook::ServerAddress::fromUri(arguments.value(2));
        return address ? writer(*address, arguments.value(3).toInt()) : 2;
    }
    const int runs = std::max(1, arguments.value(1, QStringLiteral("200")).toInt());
    std::unique_ptr<ThrowawayServer> server;
    std::optional<ServerBook::ServerAddress> address;
    if (arguments.size() > 2) {
        address = ServerBook::ServerAddress::fromUri(arguments[2]);
        if (!address) {
            std::fprintf(stderr, "bench_server: not a server's address: %s\n",
                         qPrintable(arguments[2]));
            return 2;
        }
    } else {
        // Durable, as an office's server is: every commit waits for the disk.
        server = std::make_unique<ThrowawayServer>(true);
        if (!server->isRunning()) {
            std::fprintf(stderr, "bench_server: no server: %s\n", qPrintable(server->skipReason()));
            return 1;
        }
        server->createDatabase(QStringLiteral("bench"));
        address = server->address(QStringLiteral("bench"));
    }
    try {
        ProposalBook setUp(*address, ProposalBook::Access::SetUp);
    } catch (const RuntimeError& failure) {
        std::fprintf(stderr, "bench_server: %s\n", qPrintable(failure.description()));
        return 1;
    }
    std::printf("keeping one proposal in the office book on %s (%s, %d cores)\n",
                qPrintable(address->uri()), qPrintable(QSysInfo::prettyProductName()),
                QThread::idealThreadCount());
    QElapsedTimer filling;
    filling.start();
    if (!fill(*address)) {
        std::fprintf(stderr, "bench_server: the office book could not be filled\n");
        return 1;
    }
    std::printf("book filled with %d realistic proposals in %.1f s; %d saves per estimator\n",
                BookSize, double(filling.elapsed()) / 1000, runs);

    auto run = [&](int estimators) {
        std::vector<std::unique_ptr<QProcess>> processes;
        for (int i = 0; i < estimators; ++i) {
            processes.push_back(std::make_unique<QProcess>());
            processes.back()->start(
                QCoreApplication::applicationFilePath(),
                {QStringLiteral("--writer"), address->uri(), QString::number(runs)});
        }
        Outcome outcome;
        for (auto& process : processes) {
            process->waitForFinished(-1);
            readWriter(*process, outcome);
        }
        return outcome;
    };
    report("one estimator", run(1));
    report("four estimators at once", run(Estimators));
    timeReconnect(*address, 20);
    timeColleagueChange(*address, std::min(runs, 100));
    return 0;
}
