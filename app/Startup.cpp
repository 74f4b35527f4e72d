#include "Master.h"

#include "AppInfo.h"
#include "BusinessProfile.h"
#include "Desktop.h"
#include "Dispatch.h"
#include "FirstPaintWatch.h"
#include "Form.h"
#include "FormWindow.h"
#include "Label.h"
#include "RunningCopy.h"
#include "frmSplash.h"
#include "profile/frmSetup.h"
#include "proposal/frmCreateProposal.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>

namespace {

// Loads the profile and proposal forms once both Main has finished and the splash has
// been painted, so that the splash appears without waiting for the forms behind it. Lives
// on the splash's window from Main until the forms are loaded: while it is there, they are
// still to come, and a splash that goes first (the program ending) takes it along.
class StartFormsAfterSplash : public QObject {
public:
    static constexpr const char* Name = "StartFormsAfterSplash";

    explicit StartFormsAfterSplash(QWidget* splash) : QObject(splash) {
        setObjectName(QLatin1String(Name));
        new FirstPaintWatch(
            [this](QWidget*) {
                m_painted = true;
                loadWhenReady();
            },
            this, splash);
    }

    void mainFinished() {
        m_mainFinished = true;
        loadWhenReady();
    }

private:
    void loadWhenReady() {
        // Queued: the paint in progress reaches the screen first.
        if (m_painted && m_mainFinished)
            QMetaObject::invokeMethod(
                this, [] { Dispatch::run(LoadStartForms); }, Qt::QueuedConnection);
    }

    bool m_painted = false;
    bool m_mainFinished = false;
};

// Something other than the lock file has its name, so a second copy could not be kept out.
// The program never makes such a thing there; running on regardless would let two copies
// write the same files, so it does not start, and says what to remove.
void tellLockBlocked() {
    const QString path = QDir::toNativeSeparators(App::instanceLockPath());
    const QFileInfo entry(App::instanceLockPath());
    QString found, remedy;
    if (entry.isSymLink()) {
        found = QStringLiteral("a link");
        remedy = QStringLiteral("Remove the link (what it points to stays as it is), for "
                                "example with\n  rm -- \"%1\"\nthen start Larkspan again.")
                     .arg(path);
    } else {
        found = entry.isDir() ? QStringLiteral("a folder") : QStringLiteral("not an ordinary file");
        remedy = QStringLiteral("Look at what it is, remove it, then start Larkspan again.");
    }
    MsgBox(QStringLiteral("Larkspan cannot make sure that it is the only copy running on its data "
                          "folder: its lock file\n%1\nis %2. Larkspan never makes one there, so "
                          "someone else may have put it there.\n\nLarkspan has not started and "
                          "has changed nothing. %3")
               .arg(path, found, remedy),
           App::Title());
}

} // namespace

bool Main() {
    InstallProgramNavigation();
    const QString runningCopy = RunningCopy::socketPath(App::instanceLockPath());
    if (App::PrevInstance()) {
        MsgBox(App::Title() + QStringLiteral(" is already Running!"), App::Title());
        // The user was looking for the copy that runs: its window comes to the front.
        RunningCopy::callToFront(runningCopy);
        return false;
    }
    if (App::InstanceLockBlocked()) {
        tellLockBlocked();
        return false;
    }
    RunningCopy::listen(runningCopy);
    frmSplash.Load();
    auto* startForms = new StartFormsAfterSplash(&frmSplash.window());
    frmSplash.Show();
    // A profile that cannot be read is reported; the splash still gets its captions.
    Dispatch::run(ReadBusinessInfo);
    frmSplash.lblLicenseTo->setCaption(QStringLiteral("Licensed to ") + BusinessName);
    frmSplash.lblVersion->setCaption(QStringLiteral("Version %1.%2.%3")
                                         .arg(App::Major())
                                         .arg(App::Minor())
                                         .arg(App::Revision()));
    frmSplash.lblCopyright->setCaption(CopyrightNotice());
    frmSplash.Refresh();
    startForms->mainFinished();
    return true;
}

void LoadStartForms() {
    if (!frmSplash.IsLoaded())
        return;
    QObject* pending = frmSplash.window().findChild<QObject*>(
        QLatin1String(StartFormsAfterSplash::Name), Qt::FindDirectChildrenOnly);
    if (!pending)
        return;
    // Done with: it may be the caller, so it goes once its call is over.
    pending->setParent(nullptr);
    pending->deleteLater();
    // In the order in which they always came after the splash: the forms list keeps it,
    // and the program's end unloads them the other way round.
    frmSetup.Load();
    frmSetup.showProfile();
    frmCreateProposal.Load();
}

void QuitApplication() {
    const int count = Forms::Count();
    for (int i = count - 1; i >= 0; --i) {
        if (i < Forms::Count())
            Forms::At(i).Unload();
    }
    desktop().endProgram();
}
