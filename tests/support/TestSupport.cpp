/*
 * Brings the program's global state back to empty before and after a test, and offers file and
 * event helpers. ProgramFixture calls resetProgram at both ends of its life and points the program
 * at its own folder in between; its file methods resolve names through App::AppPath, so they
 * follow that folder.
 */
#include "TestSupport.h"
#include "BookInUse.h"

#include "AppInfo.h"
#include "FileTable.h"
#include "Form.h"
#include "ProposalBook.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace {
// A static inside a function is made on first use, so other source files can add steps from their
// own static initialisers, whose order against this file is not fixed.
QList<std::function<void()>>& resetSteps() {
    static QList<std::function<void()>> steps;
    return steps;
}
} // namespace

void prepareTestApplication() {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication::setQuitOnLastWindowClosed(false);
}

ProgramFixture::ProgramFixture() {
    // The reset comes before the folder changes, so what is left over is closed while the old
    // folder is still set.
    resetProgram();
    App::setAppFolder(m_folder.path());
}

ProgramFixture::~ProgramFixture() {
    // m_folder is destroyed after this body, so the folder still exists while forms and files
    // close.
    resetProgram();
    App::setAppFolder(QString());
}

QString ProgramFixture::path(const QString& name) const {
    return App::AppPath(name);
}

void writeTestFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

QByteArray readTestFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void ProgramFixture::writeFile(const QString& name, const QByteArray& bytes) const {
    writeTestFile(path(name), bytes);
}

QByteArray ProgramFixture::readFile(const QString& name) const {
    return readTestFile(path(name));
}

bool ProgramFixture::exists(const QString& name) const {
    return QFileInfo::exists(path(name));
}

void settle() {
    // Deferred deletes are sent by hand because processEvents may leave them waiting when no event
    // loop runs. The second call takes those that the events in between asked for.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool handlePostedEvents() {
    // Two rounds: the window system's events that the first round's handling posts are
    // handled in the second.
    for (int round = 0; round < 2; ++round) {
        bool reached = false;
        // The queued call lands behind the events already posted, so once it has run, those of its
        // priority or higher have been handled.
        QMetaObject::invokeMethod(
            qApp, [&reached] { reached = true; }, Qt::QueuedConnection);
        if (!QTest::qWaitFor([&reached] { return reached; }, 5000))
            return false;
    }
    return true;
}

void resetProgram() {
    // Counting down keeps the remaining indexes right even if an unload shortens the list.
    for (int i = Forms::Count() - 1; i >= 0; --i)
        Forms::At(i).Unload();
    FileTable::CloseAll();
    closeTheBook();
    for (const std::function<void()>& step : resetSteps())
        step();
    settle();
}

void addProgramReset(std::function<void()> step) {
    resetSteps().append(std::move(step));
}

void activate(QWidget* window) {
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    // A window that stays inactive only gives a warning, and the test goes on.
    if (!QTest::qWaitForWindowActive(window))
        qWarning("window did not become active");
}
