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

void ProgramFixture::writeFile(const QString& name, const QByteArray& bytes) const {
    const QString target = path(name);
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(target));
}

QByteArray ProgramFixture::readFile(const QString& name) const {
    QFile file(path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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
    frmCreateProposal.ScheduledTotal = Currency();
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
