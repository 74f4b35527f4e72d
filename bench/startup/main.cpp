// Start-up benchmark: Larkspan against a bare Qt Widgets program showing one label.
//
// Both are started as fresh processes from copies in a scratch folder, in pairs whose
// order alternates (bare first, then Larkspan first, ...). Larkspan runs its own
// executable and main() with --check-start, in a portable folder holding a profile and the
// options file; the bare program (bench_startup_bare) is built with the same flags and
// links Qt Widgets alone. Each prints one line at the first paint of its first window, by
// the same means, and quits. Measured per process:
//   time    from the spawn to that line arriving here
//   memory  the peak resident set of the whole process (wait4), which ends just after its
//           first paint: start-up loads no form but the splash, the others being loaded as
//           they are first shown.
// Each pair is followed by a third run of Larkspan that goes on through Continue to the
// main menu (LARKSPAN_CHECK_START_CONTINUE) and ends once the menu is painted: its peak
// memory is the memory at the main menu.
// The verdicts use the median of the pair ratios (Larkspan / bare): time within 1.1x, and
// memory at the main menu within 1.2x.
//
//   bench_startup [pairs]     40 pairs by default, after 3 pairs not counted
//
// Without a DISPLAY both run on the offscreen platform.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

qint64 monotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

struct Sample {
    double milliseconds = 0;
    double mebibytes = 0;
};

struct Program {
    const char* name;
    QString path;
    QStringList arguments;
    QByteArrayList environment = {}; // "NAME=value" added to this process's own
    QByteArray lastLineStart = {};   // what the program's last line must start with
};

// Starts the program, waits for its first line and its end. Nothing when it failed; what
// it said on standard error is shown then.
std::optional<Sample> runOnce(const Program& program, const QString& errorFile) {
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    const QByteArray errorPath = QFile::encodeName(errorFile);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorPath.constData(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<QByteArray> words{QFile::encodeName(program.path)};
    for (const QString& argument : program.arguments)
        words.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    std::vector<char*> envp;
    for (char** entry = environ; *entry; ++entry)
        envp.push_back(*entry);
    QByteArrayList added = program.environment;
    for (QByteArray& entry : added)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    pid_t child = 0;
    const qint64 startedAt = monotonicNanoseconds();
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        std::fprintf(stderr, "%s could not be started: %s\n", program.name, strerror(spawned));
        return std::nullopt;
    }

    qint64 lineAt = 0;
    QByteArray output;
    char buffer[512];
    // A program that never paints is given a minute, then ended.
    const qint64 deadline = startedAt + qint64(60) * 1000000000;
    for (;;) {
        pollfd readable{pipeEnds[0], POLLIN, 0};
        const int left = int(std::max<qint64>(0, (deadline - monotonicNanoseconds()) / 1000000));
        const int ready = poll(&readable, 1, left);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            kill(child, SIGKILL);
            break;
        }
        const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        output.append(buffer, got);
        if (lineAt == 0 && output.contains('\n'))
            lineAt = monotonicNanoseconds();
    }
    close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    const QByteArrayList lines = output.trimmed().split('\n');
    const bool endedRight = program.lastLineStart.isEmpty() ||
                            (lines.size() > 1 && lines.last().startsWith(program.lastLineStart));
    if (lineAt == 0 || !endedRight || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        QFile errors(errorFile);
        errors.open(QIODevice::ReadOnly);
        std::fprintf(stderr, "%s failed (status %d), printing \"%s\":\n%s\n", program.name, status,
                     output.trimmed().constData(), errors.readAll().constData());
        return std::nullopt;
    }
    return Sample{double(lineAt - startedAt) / 1e6, double(usage.ru_maxrss) / 1024.0};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double minimum(const std::vector<double>& values) {
    return *std::min_element(values.begin(), values.end());
}

QString processorName() {
    QFile cpuinfo(QStringLiteral("/proc/cpuinfo"));
    if (cpuinfo.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : cpuinfo.readAll().split('\n')) {
            if (line.startsWith("model name"))
                return QString::fromUtf8(line.mid(line.indexOf(':') + 1).trimmed());
        }
    }
    return QStringLiteral("unknown processor");
}

// A copy of the executable in its own folder, so that neither program meets data of a
// real installation; Larkspan's folder is its portable data folder.
QString copyInto(const QString& folder, const QString& executable) {
    QDir().mkpath(folder);
    const QString copy = folder + u'/' + QFileInfo(executable).fileName();
    return QFile::copy(executable, copy) ? copy : QString();
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const int pairs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 40;
    const bool offscreen =
        qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (offscreen)
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QTemporaryDir scratch;
    if (!scratch.isValid())
        return 1;
    const QString larkspanFolder = scratch.filePath(QStringLiteral("Larkspan"));
    const Program larkspan{"Larkspan",
                           copyInto(larkspanFolder, QString::fromUtf8(LARKSPAN_PROGRAM)),
                           {QStringLiteral("--check-start")}};
    const Program bare{
        "bare program",
        copyInto(scratch.filePath(QStringLiteral("Bare")), QString::fromUtf8(BARE_PROGRAM)),
        {}};
    Program toMainMenu = larkspan;
    toMainMenu.name = "Larkspan to the main menu";
    toMainMenu.environment = {"LARKSPAN_CHECK_START_CONTINUE=1"};
    toMainMenu.lastLineStart = "Larkspan continued: Larkspan  - Main Menu";
    QFile profile(larkspanFolder + QStringLiteral("/BusinessInfo.txt"));
    QFile options(larkspanFolder + QStringLiteral("/ProposalOptions.txt"));
    if (larkspan.path.isEmpty() || bare.path.isEmpty() || !profile.open(QIODevice::WriteOnly) ||
        !options.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "The scratch folder %s could not be prepared.\n",
                     qPrintable(scratch.path()));
        return 1;
    }
    profile.write("\"Ace Roofing Co.\",\"1 Main St\",\"\",\"Troy\",\"NY\",\"12180\","
                  "\"518-555-0199\",\"\"\r\n");
    profile.close();
    options.close();
    const QString errorFile = scratch.filePath(QStringLiteral("stderr.txt"));

    std::printf("machine: %s, %u cores, %s %s, Qt %s, platform %s\n", qPrintable(processorName()),
                std::thread::hardware_concurrency(), qPrintable(QSysInfo::kernelType()),
                qPrintable(QSysInfo::kernelVersion()), qVersion(),
                offscreen ? "offscreen" : qPrintable("xcb on " + qEnvironmentVariable("DISPLAY")));

    for (int warmUp = 0; warmUp < 3; ++warmUp) {
        if (!runOnce(bare, errorFile) || !runOnce(larkspan, errorFile))
            return 1;
    }

    std::vector<double> bareTimes, larkspanTimes, timeRatios;
    std::vector<double> bareMemory, larkspanMemory, memoryRatios;
    std::vector<double> menuMemory, menuRatios;
    for (int pair = 1; pair <= pairs; ++pair) {
        // Odd pairs start with the bare program, even ones with Larkspan.
        const bool bareFirst = pair % 2 == 1;
        std::optional<Sample> first = runOnce(bareFirst ? bare : larkspan, errorFile);
        std::optional<Sample> second =
            first ? runOnce(bareFirst ? larkspan : bare, errorFile) : std::nullopt;
        const std::optional<Sample> menu = second ? runOnce(toMainMenu, errorFile) : std::nullopt;
        if (!first || !second || !menu)
            return 1;
        const Sample& b = bareFirst ? *first : *second;
        const Sample& l = bareFirst ? *second : *first;
        bareTimes.push_back(b.milliseconds);
        larkspanTimes.push_back(l.milliseconds);
        timeRatios.push_back(l.milliseconds / b.milliseconds);
        bareMemory.push_back(b.mebibytes);
        larkspanMemory.push_back(l.mebibytes);
        memoryRatios.push_back(l.mebibytes / b.mebibytes);
        menuMemory.push_back(menu->mebibytes);
        menuRatios.push_back(menu->mebibytes / b.mebibytes);
        std::printf("pair %2d (%s first): bare %6.1f ms %5.1f MiB   Larkspan %6.1f ms %5.1f MiB"
                    "   %.2fx   main menu %5.1f MiB\n",
                    pair, bareFirst ? "bare" : "Larkspan", b.milliseconds, b.mebibytes,
                    l.milliseconds, l.mebibytes, timeRatios.back(), menu->mebibytes);
    }

    std::printf("\n%d pairs            time min   time median   peak memory median\n", pairs);
    std::printf("bare program       %6.1f ms     %6.1f ms        %5.1f MiB\n", minimum(bareTimes),
                median(bareTimes), median(bareMemory));
    std::printf("Larkspan           %6.1f ms     %6.1f ms        %5.1f MiB\n",
                minimum(larkspanTimes), median(larkspanTimes), median(larkspanMemory));
    std::printf("pair ratio         %6.2fx       %6.2fx          %5.2fx (min %.2fx)\n",
                minimum(timeRatios), median(timeRatios), median(memoryRatios),
                minimum(memoryRatios));
    std::printf("Larkspan at the main menu                        %5.1f MiB, ratio %.2fx "
                "(min %.2fx)\n",
                median(menuMemory), median(menuRatios), minimum(menuRatios));
    const double timeRatio = median(timeRatios);
    const double menuRatio = median(menuRatios);
    std::printf("time: median pair ratio %.2fx (goal <= 1.10x): %s\n", timeRatio,
                timeRatio <= 1.1 ? "met" : "NOT met");
    std::printf("memory at the main menu: median ratio %.2fx (goal <= 1.20x): %s\n", menuRatio,
                menuRatio <= 1.2 ? "met" : "NOT met");
    return 0;
}
