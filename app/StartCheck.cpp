#include "StartCheck.h"

#include "Dispatch.h"
#include "FirstPaintWatch.h"
#include "Master.h"
#include "frmSplash.h"

#include <QCoreApplication>
#include <QPushButton>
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

// With LARKSPAN_CHECK_START_CONTINUE set (the start-up benchmark's measure of the memory
// in use at the main menu), the check goes on as the user would: Continue on the splash,
// and the end once the next window has been painted.
void continueAndQuit() {
    new FirstPaintWatch(
        [](QWidget* window) {
            std::printf("Larkspan continued: %s\n", qPrintable(window->windowTitle()));
            std::fflush(stdout);
            QTimer::singleShot(0, QCoreApplication::instance(), [] { QuitApplication(); });
        },
        QCoreApplication::instance());
    if (frmSplash.IsLoaded())
        frmSplash.cmdContinue->click();
}

void reportAndQuit() {
    if (reported || !firstWindowTitle || !mainReturned)
        return;
    reported = true;
    std::printf("Larkspan started: %s\n", qPrintable(*firstWindowTitle));
    std::fflush(stdout);
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        if (qEnvironmentVariableIsSet("LARKSPAN_CHECK_START_CONTINUE"))
            continueAndQuit();
        else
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
