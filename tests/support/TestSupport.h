#pragma once

#include "RecordingDesktop.h"

#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

// A sealed world for one test: a fresh, empty AppFolder, a recording desktop with a
// fixed today, no loaded forms, no open files and an empty profile.
class ProgramFixture {
public:
    ProgramFixture();
    ~ProgramFixture();

    QString appFolder() const { return m_folder.path(); }
    QString path(const QString& name) const; // "\Backup\BusinessInfo.txt" style
    void writeFile(const QString& name, const QByteArray& bytes) const;
    QByteArray readFile(const QString& name) const;
    bool exists(const QString& name) const;

    RecordingDesktop desktop;

private:
    QTemporaryDir m_folder;
};

// Writes a file whole at an absolute path, making its folder; a failure ends the test run.
void writeTestFile(const QString& path, const QByteArray& bytes);
// The whole content of a file, empty when it cannot be read.
QByteArray readTestFile(const QString& path);

// Unloads every form, closes every file and the book, runs the steps that the layers above
// add (the forms' test support empties the profile and the proposal form's variables), and
// lets Qt delete the windows of unloaded forms.
void resetProgram();
// One more step for resetProgram, run after the files and the book are closed.
void addProgramReset(std::function<void()> step);
// Shows the form's window as the active one and waits until Qt agrees.
void activate(QWidget* window);
// Runs pending events, including deferred deletes.
void settle();
// Waits until every event posted before the call has been handled, the window system's
// included: whatever an action asked for after it returned has happened by then. False when
// that did not come in five seconds.
[[nodiscard]] bool handlePostedEvents();

// Pins the US English locale before QtTest starts.
#define LARKSPAN_TEST_MAIN(TestClass)                                                              \
    int main(int argc, char* argv[]) {                                                             \
        qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty()                            \
                                       ? QByteArray("offscreen")                                   \
                                       : qgetenv("QT_QPA_PLATFORM"));                              \
        QApplication app(argc, argv);                                                              \
        prepareTestApplication();                                                                  \
        TestClass test;                                                                            \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }

void prepareTestApplication();
