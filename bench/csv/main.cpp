// The book written out and read back from the command line: a realistic book (BookGenerator)
// of 100,000 proposals by default, `larkspan --export book.csv` from a portable copy beside
// it, and `larkspan --import book.csv` into an empty book beside another copy, each run as a
// user runs it. Reported: the wall time and the peak resident memory of each process.
// Goals: the export under 5 s, both under 100 MB at 100,000 proposals.
//
//   bench_csv [proposals] [runs]
#include "BookGenerator.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Run {
    double seconds = 0;
    double peakMb = 0;
    int exitCode = -1;
};

// Runs the program to its end, its output dropped; its own peak memory from wait4.
Run runProgram(const QString& program, const QStringList& arguments) {
    std::vector<QByteArray> words{QFile::encodeName(program)};
    for (const QString& argument : arguments)
        words.push_back(QFile::encodeName(argument));
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    QElapsedTimer timer;
    timer.start();
    std::fflush(stdout); // the child would print what is still in the buffer again
    const pid_t child = fork();
    if (child == 0) {
        if (!freopen("/dev/null", "w", stdout))
            _exit(126);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    Run run;
    run.seconds = double(timer.nsecsElapsed()) / 1e9;
    run.peakMb = double(usage.ru_maxrss) / 1024.0;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void report(const char* what, const std::vector<Run>& runs, double goalSeconds, double goalMb) {
    std::vector<double> seconds, megabytes;
    for (const Run& run : runs) {
        seconds.push_back(run.seconds);
        megabytes.push_back(run.peakMb);
    }
    const double time = median(seconds);
    const double memory = median(megabytes);
    std::printf(
        "%-22s median %7.2f s (goal %s), peak memory %7.1f MB (goal < %.0f MB): %s\n", what, time,
        goalSeconds > 0 ? qPrintable(QStringLiteral("< %1 s").arg(goalSeconds)) : "none", memory,
        goalMb, (goalSeconds <= 0 || time < goalSeconds) && memory < goalMb ? "met" : "NOT met");
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const int count = argc > 1 ? std::max(10, atoi(argv[1])) : 100000;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 3;

    QTemporaryDir folder;
    const GeneratedBook book =
        generateBook(folder.filePath(QStringLiteral("Proposals.db")),
                     folder.filePath(QStringLiteral("Backup/Proposals.db")), count);
    std::printf("larkspan --export and --import of a book of %d proposals (%.1f MB, bodies of "
                "%.0f characters on average), %s, %d runs\n",
                book.proposals, double(book.bytes) / 1e6, book.averageBodyLength,
                qPrintable(QSysInfo::prettyProductName()), runs);
    const QString program = folder.filePath(QStringLiteral("larkspan"));
    QTemporaryDir exports;
    const QString csv = exports.filePath(QStringLiteral("book.csv"));
    if (!QFile::copy(QStringLiteral(LARKSPAN_PROGRAM), program)) {
        std::printf("the program could not be copied beside the book\n");
        return 1;
    }
    std::vector<Run> exported, imported;
    for (int run = 0; run < runs; ++run) {
        exported.push_back(runProgram(program, {QStringLiteral("--export"), csv}));
        if (exported.back().exitCode != 0) {
            std::printf("larkspan --export failed, exit %d\n", exported.back().exitCode);
            return 1;
        }
        // Into an empty book beside a fresh copy of the program.
        QTemporaryDir other;
        const QString otherProgram = other.filePath(QStringLiteral("larkspan"));
        QFile::copy(QStringLiteral(LARKSPAN_PROGRAM), otherProgram);
        imported.push_back(runProgram(otherProgram, {QStringLiteral("--import"), csv}));
        if (imported.back().exitCode != 0) {
            std::printf("larkspan --import failed, exit %d\n", imported.back().exitCode);
            return 1;
        }
    }
    std::printf("the file: %.1f MB\n", double(QFileInfo(csv).size()) / 1e6);
    report("larkspan --export", exported, 5, 100);
    report("larkspan --import", imported, 0, 100);
    return 0;
}
