// Start-up benchmark. The parent starts child processes of this executable, alternately
// in two modes: a bare Qt window with one label, and Larkspan's own start (its fonts,
// then Main with the splash). Each child measures from the moment the parent started it
// until the first paint of its window, and its peak memory; the parent prints the
// medians and the ratios against the goals (time within 1.5x, memory within 1.3x).
//
//   bench_startup [runs]      runs of each mode, 15 by default
//
// Without a DISPLAY the children run on the offscreen platform.

#include "AppInfo.h"
#include "Form.h"
#include "Master.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <vector>

namespace {

const char* const BareMode = "bare";
const char* const LarkspanMode = "larkspan";

qint64 monotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

long peakResidentKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Notes the first paint of any widget of the window named `windowName`, then ends the
// event loop.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QString windowName) : m_windowName(std::move(windowName)) {}
    qint64 paintedAt = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (paintedAt == 0 && event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->window()->objectName() == m_windowName) {
                paintedAt = monotonicNanoseconds();
                QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            }
        }
        return false;
    }

private:
    QString m_windowName;
};

int runChild(int argc, char* argv[], const QString& mode, qint64 startedAt) {
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QTimer::singleShot(20000, qApp, &QCoreApplication::quit);

    if (mode == QLatin1String(BareMode)) {
        FirstPaint firstPaint(QStringLiteral("bare"));
        application.installEventFilter(&firstPaint);
        QLabel label(QStringLiteral("Larkspan"));
        label.setObjectName(QStringLiteral("bare"));
        label.show();
        QApplication::exec();
        if (firstPaint.paintedAt == 0)
            return 2;
        std::printf("%.3f %ld\n", double(firstPaint.paintedAt - startedAt) / 1e6,
                    peakResidentKilobytes());
        return 0;
    }

    // A scratch program folder with a profile, and a lock of its own, so that the
    // benchmark never meets a running copy of the program.
    QTemporaryDir folder;
    if (!folder.isValid())
        return 3;
    App::setAppFolder(folder.path());
    App::setInstanceLockPath(folder.filePath(QStringLiteral("instance.lock")));
    QFile profile(folder.filePath(QStringLiteral("BusinessInfo.txt")));
    if (!profile.open(QIODevice::WriteOnly))
        return 3;
    profile.write(
        "\"Ace Co\",\"1 Main St\",\"\",\"Troy\",\"NY\",\"12180\",\"518-555-0199\",\"\"\r\n");
    profile.close();

    FirstPaint firstPaint(QStringLiteral("frmSplash"));
    application.installEventFilter(&firstPaint);
    QApplication::setApplicationName(QStringLiteral("Larkspan"));
    if (!Main())
        return 4;
    if (firstPaint.paintedAt == 0)
        QApplication::exec();
    if (firstPaint.paintedAt == 0)
        return 2;
    const long peak = peakResidentKilobytes();
    for (int i = Forms::Count() - 1; i >= 0; --i)
        Forms::At(i).Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Let go of the lock while its folder is still there.
    App::setInstanceLockPath(QString());
    std::printf("%.3f %ld\n", double(firstPaint.paintedAt - startedAt) / 1e6, peak);
    return 0;
}

struct Sample {
    double milliseconds = 0;
    long kilobytes = 0;
};

bool runOnce(const QString& program, const char* mode, Sample& sample) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    // The children's warnings are shown only when a child fails.
    child.setProcessChannelMode(QProcess::SeparateChannels);
    const qint64 startedAt = monotonicNanoseconds();
    child.start(program,
                {QStringLiteral("--child"), QLatin1String(mode), QString::number(startedAt)});
    if (!child.waitForFinished(60000) || child.exitCode() != 0) {
        std::fprintf(stderr, "%s child failed (exit %d):\n%s\n", mode, child.exitCode(),
                     child.readAllStandardError().constData());
        return false;
    }
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() != 2)
        return false;
    sample.milliseconds = fields[0].toDouble();
    sample.kilobytes = fields[1].toLong();
    return true;
}

template <class T> T median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

int runParent(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 15;
    const QString program = QCoreApplication::applicationFilePath();
    std::printf("platform: %s\n", qEnvironmentVariableIsEmpty("DISPLAY")
                                      ? "offscreen"
                                      : qPrintable("xcb on " + qEnvironmentVariable("DISPLAY")));

    // One run of each first, not counted, so that both find the libraries in the cache.
    Sample warmUp;
    if (!runOnce(program, BareMode, warmUp) || !runOnce(program, LarkspanMode, warmUp))
        return 1;

    std::vector<double> bareTimes, larkspanTimes;
    std::vector<long> bareMemory, larkspanMemory;
    for (int run = 1; run <= runs; ++run) {
        Sample bare, larkspan;
        if (!runOnce(program, BareMode, bare) || !runOnce(program, LarkspanMode, larkspan))
            return 1;
        bareTimes.push_back(bare.milliseconds);
        bareMemory.push_back(bare.kilobytes);
        larkspanTimes.push_back(larkspan.milliseconds);
        larkspanMemory.push_back(larkspan.kilobytes);
        std::printf("run %2d: bare %7.1f ms %7ld KiB   larkspan %7.1f ms %7ld KiB\n", run,
                    bare.milliseconds, bare.kilobytes, larkspan.milliseconds, larkspan.kilobytes);
    }

    const double bareTime = median(bareTimes), larkspanTime = median(larkspanTimes);
    const long bareKb = median(bareMemory), larkspanKb = median(larkspanMemory);
    const double timeRatio = larkspanTime / bareTime;
    const double memoryRatio = double(larkspanKb) / double(bareKb);
    std::printf("median: bare %.1f ms %ld KiB, larkspan %.1f ms %ld KiB\n", bareTime, bareKb,
                larkspanTime, larkspanKb);
    std::printf("time ratio %.2fx (goal <= 1.5x): %s\n", timeRatio,
                timeRatio <= 1.5 ? "met" : "NOT met");
    std::printf("peak memory ratio %.2fx (goal <= 1.3x): %s\n", memoryRatio,
                memoryRatio <= 1.3 ? "met" : "NOT met");
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc == 4 && QByteArray(argv[1]) == "--child")
        return runChild(argc, argv, QString::fromLatin1(argv[2]), QByteArray(argv[3]).toLongLong());
    return runParent(argc, argv);
}
