// Office book benchmark: keeping one proposal in the office book on a PostgreSQL server, as
// the proposal form does before the printer dialog opens (a number from the server's
// sequence, the proposal and its payments written, the other estimators told), in a book
// that already holds 10,000 realistic proposals (BookGenerator). Timed save by save: one
// estimator alone, then four estimators in processes of their own saving at once. Goal:
// median under 20 ms per save, and no save failing.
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

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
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
    ProposalBook office(address, ProposalBook::Access::SetUp);
    (void)office.importProposals(rows);
    return office.list().size() >= BookSize;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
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
    return 0;
}
