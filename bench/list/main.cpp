// The command line's list on a large book: a realistic book (BookGenerator) of 100,000
// proposals by default, and `larkspan --list` run as a user runs it, from a portable copy
// beside the book. Timed: the first line to reach the pipe, and the whole list. Goals: the
// first line within 100 ms, the whole list under 1 s.
//
//   bench_list [proposals] [runs]
#include "BookGenerator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Sorts its own copy, so the caller's times keep their order. An even count gives the mean of the
// two middle values: 1, 2, 3 and 10 give 2.5. The list must not be empty.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The median alone is judged against the goal; the worst time is printed for information.
void report(const char* what, const std::vector<double>& times, double goalMs) {
    const double middle = median(times);
    std::printf("%-34s median %8.1f ms, worst %8.1f ms  goal < %.0f ms: %s\n", what, middle,
                *std::max_element(times.begin(), times.end()), goalMs,
                middle < goalMs ? "met" : "NOT met");
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    // atoi gives 0 for text that is not a number, so such an argument ends up as the minimum of
    // 10.
    const int count = argc > 1 ? std::max(10, atoi(argv[1])) : 100000;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 7;

    QTemporaryDir folder;
    const GeneratedBook book =
        generateBook(folder.filePath(QStringLiteral("Proposals.db")),
                     folder.filePath(QStringLiteral("Backup/Proposals.db")), count);
    std::printf("larkspan --list on a book of %d proposals (%.1f MB, bodies of %.0f characters "
                "on average), %s, %d runs\n",
                book.proposals, double(book.bytes) / 1e6, book.averageBodyLength,
                qPrintable(QSysInfo::prettyProductName()), runs);
    const QString program = folder.filePath(QStringLiteral("larkspan"));
    if (!QFile::copy(QStringLiteral(LARKSPAN_PROGRAM), program)) {
        std::printf("the program could not be copied beside the book\n");
        return 1;
    }
    std::vector<double> first;
    std::vector<double> whole;
    for (int run = 0; run < runs; ++run) {
        QProcess process;
        QElapsedTimer timer;
        // Started before the process, so the times include its launch.
        timer.start();
        process.start(program, {QStringLiteral("--list")});
        qint64 lines = 0;
        // Negative means no line has arrived yet.
        double firstLine = -1;
        // Output can still be buffered after the process has ended, so the loop goes on until both
        // are done.
        while (process.state() != QProcess::NotRunning || process.bytesAvailable() > 0) {
            // Waits only when no whole line is buffered. A failed wait, by timeout or because the
            // process has ended, leaves the loop, so a last piece without a line end cannot keep
            // it turning.
            if (!process.canReadLine() && !process.waitForReadyRead(60000))
                break;
            while (process.canReadLine()) {
                process.readLine();
                if (firstLine < 0)
                    firstLine = double(timer.nsecsElapsed()) / 1e6;
                ++lines;
            }
        }
        // The output may end before the process does; the whole time includes its exit, and the
        // exit code is read only after this.
        process.waitForFinished(60000);
        whole.push_back(double(timer.nsecsElapsed()) / 1e6);
        first.push_back(firstLine);
        // The list must have one line per proposal, or the time would be that of a different
        // amount of work.
        if (process.exitCode() != 0 || lines != count) {
            std::printf("larkspan --list gave %lld lines, exit %d: %s\n", qlonglong(lines),
                        process.exitCode(), process.readAllStandardError().constData());
            return 1;
        }
    }
    report("first line of larkspan --list", first, 100);
    report("the whole of larkspan --list", whole, 1000);
    return 0;
}
