#include "StartCheck.h"

#include "Dispatch.h"
#include "FirstPaintWatch.h"
#include "Master.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

namespace {

constexpr int PatienceMilliseconds = 60000;

} // namespace

void quitAfterFirstWindow() {
    QCoreApplication* application = QCoreApplication::instance();
    new FirstPaintWatch(
        [](QWidget* window) {
            std::printf("Larkspan started: %s\n", qPrintable(window->windowTitle()));
            std::fflush(stdout);
            QTimer::singleShot(0, QCoreApplication::instance(), [] {
                // The rest of start-up first, so that the check covers all of it.
                Dispatch::run(LoadStartForms);
                QuitApplication();
            });
        },
        application);
    QTimer::singleShot(PatienceMilliseconds, application, [] {
        std::fputs("larkspan: no window was shown within a minute.\n", stderr);
        QCoreApplication::exit(1);
    });
}
