#include "StartCheck.h"

#include "Dispatch.h"
#include "FirstPaintWatch.h"
#include "Master.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

constexpr int PatienceMilliseconds = 60000;

// The title of the first window painted, once one has been.
std::optional<QString> firstWindowTitle;
bool mainReturned = false;
bool reported = false;

void reportAndQuit() {
    if (reported || !firstWindowTitle || !mainReturned)
        return;
    reported = true;
    std::printf("Larkspan started: %s\n", qPrintable(*firstWindowTitle));
    std::fflush(stdout);
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        // The rest of start-up first, so that the check covers all of it.
        Dispatch::run(LoadStartForms);
        QuitApplication();
    });
}

} // namespace

void watchForFirstWindow() {
    QCoreApplication* application = QCoreApplication::instance();
    new FirstPaintWatch(
        [](QWidget* window) {
            firstWindowTitle = window->windowTitle();
            reportAndQuit();
        },
        application);
    QTimer::singleShot(PatienceMilliseconds, application, [] {
        if (reported)
            return;
        std::fputs("larkspan: start-up did not finish with a window shown within a minute.\n",
                   stderr);
        std::exit(1);
    });
}

void quitOnceStarted() {
    mainReturned = true;
    reportAndQuit();
}
