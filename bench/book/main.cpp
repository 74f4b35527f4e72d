// Proposal book benchmark: keeping one proposal, as the proposal form does before the
// printer dialog opens: the proposal written under the next number in the book and in its
// copy in Backup, committed together. Timed run by run in realistic books of 0 to 100,000
// proposals (BookGenerator); medians against the goal of 20 ms. Opening the book (which
// examines it and finds its copy in step) is shown apart, and so is reading the book's
// customers, as Customer Entry does at the first key typed in a name (goal: under 50 ms,
// so that the key shows without a wait).
//
//   bench_book [runs] [largest]
//
// runs: timed saves in each book, 30 by default; largest: the largest book, 100,000 by
// default.

#include "BookGenerator.h"
#include "ProposalBook.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

constexpr double GoalMs = 20;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 30;
    const int largest = argc > 2 ? std::max(1, QString::fromLocal8Bit(argv[2]).toInt()) : 100000;
    std::printf("keeping one proposal: written under the next number in the book and in its "
                "copy in Backup, committed together\n"
                "runs per book: %d; goal: median under %.0f ms\n",
                runs, GoalMs);
    for (const int size : {0, 1000, 10000, 100000}) {
        if (size > largest)
            break;
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("Proposals.db"));
        const QString backup = folder.filePath(QStringLiteral("Backup/Proposals.db"));
        if (size > 0)
            generateBook(path, backup, size);
        // The new book is on the disk before the clock starts, as a book kept for years is:
        // otherwise the first saves wait for the generator's writes to reach the disk.
        ::sync();
        QElapsedTimer opening;
        opening.start();
        ProposalBook book(path, backup);
        const double openMs = double(opening.nsecsElapsed()) / 1e6;
        std::vector<double> times;
        for (int run = 0; run < runs; ++run) {
            Proposal proposal = typicalProposal();
            QElapsedTimer timer;
            timer.start();
            const BookChange kept = book.save(proposal);
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
            if (!kept.copyFollowed())
                qFatal("the copy did not follow: %s", qPrintable(kept.copyFailure));
        }
        const double middle = median(times);
        std::printf("book of %6d proposals (%6.1f MB)  median %7.2f ms (min %7.2f, max %7.2f)  "
                    "goal < %.0f ms: %s;  opening the book %8.1f ms\n",
                    size, double(QFileInfo(path).size()) / 1e6, middle,
                    *std::min_element(times.begin(), times.end()),
                    *std::max_element(times.begin(), times.end()), GoalMs,
                    middle < GoalMs ? "met" : "NOT met", openMs);
        std::vector<double> reading;
        qsizetype customers = 0;
        for (int run = 0; run < std::min(runs, 7); ++run) {
            QElapsedTimer timer;
            timer.start();
            customers = book.customers().size();
            reading.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        const double customersMs = median(reading);
        std::printf("    its %lld customers read for Customer Entry  median %7.2f ms  goal < 50 "
                    "ms: %s\n",
                    qlonglong(customers), customersMs, customersMs < 50 ? "met" : "NOT met");
    }
    return 0;
}
