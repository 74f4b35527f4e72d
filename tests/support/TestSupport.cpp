#include "TestSupport.h"

#include "AppFiles.h"
#include "AppInfo.h"
#include "BusinessProfile.h"
#include "FileTable.h"
#include "Form.h"
#include "Master.h"
#include "ProposalBook.h"
#include "proposal/frmCreateProposal.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

void prepareTestApplication() {
    InstallProgramNavigation();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication::setQuitOnLastWindowClosed(false);
}

ProgramFixture::ProgramFixture() {
    resetProgram();
    App::setAppFolder(m_folder.path());
}

ProgramFixture::~ProgramFixture() {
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
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool startProgram() {
    if (!Main())
        return false;
    return QTest::qWaitFor([] { return frmCreateProposal.IsLoaded(); }, 5000);
}

void resetProgram() {
    for (int i = Forms::Count() - 1; i >= 0; --i)
        Forms::At(i).Unload();
    FileTable::CloseAll();
    closeTheBook();
    ForgetToldRestoreFailures();
    for (int i = 0; i < BusinessFieldCount; ++i)
        businessField(i)->clear();
    frmCreateProposal.NextPaymentSlot = 0;
    frmCreateProposal.StandardClause.clear();
    settle();
}

void activate(QWidget* window) {
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    if (!QTest::qWaitForWindowActive(window))
        qWarning("window did not become active");
}
