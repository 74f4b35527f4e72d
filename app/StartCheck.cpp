#include "StartCheck.h"

#include "Master.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

constexpr int PatienceMilliseconds = 60000;

class FirstWindowWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            const QWidget* window = static_cast<QWidget*>(watched)->window();
            std::printf("Larkspan started: %s\n", qPrintable(window->windowTitle()));
            std::fflush(stdout);
            QCoreApplication::instance()->removeEventFilter(this);
            QTimer::singleShot(0, QCoreApplication::instance(), [] { QuitApplication(); });
        }
        return false;
    }
};

} // namespace

void quitAfterFirstWindow() {
    QCoreApplication* application = QCoreApplication::instance();
    application->installEventFilter(new FirstWindowWatch(application));
    QTimer::singleShot(PatienceMilliseconds, application, [] {
        std::fputs("larkspan: no window was shown within a minute.\n", stderr);
        QCoreApplication::exit(1);
    });
}
