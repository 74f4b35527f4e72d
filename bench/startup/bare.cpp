// The yardstick of the start-up benchmark: a bare Qt Widgets program showing one label,
// built with the same flags as Larkspan and linked to Qt Widgets alone. Like Larkspan's
// --check-start it reports its first paint on standard output and then quits.

#include "FirstPaintWatch.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    FirstPaintWatch watch([](QWidget* window) {
        std::printf("Bare started: %s\n", qPrintable(window->windowTitle()));
        std::fflush(stdout);
        QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    });
    QLabel label(QStringLiteral("Larkspan"));
    label.setWindowTitle(QStringLiteral("Bare"));
    label.show();
    return QApplication::exec();
}
