#include "Master.h"

#include "AppInfo.h"
#include "BusinessProfile.h"
#include "Desktop.h"
#include "Dispatch.h"
#include "FileReplacement.h"
#include "FirstPaintWatch.h"
#include "Form.h"
#include "Label.h"
#include "LarkspanForm.h"
#include "frmSplash.h"
#include "printing/ProposalMail.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QWidget>

namespace {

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

namespace {
bool refused = false;
} // namespace

bool StartWasRefused() {
    return refused;
}

bool Main() {
    InstallProgramNavigation();
    if (App::PrevInstance()) {
        // The copy that runs is left as it is.
        MsgBox(App::Title() + QStringLiteral(" is already Running!"), App::Title());
        return false;
    }
    if (App::InstanceLockBlocked()) {
        tellLockBlocked();
        refused = true;
        return false;
    }
    // Only this copy writes here now: what a replacement killed in its middle left goes.
    RemoveLeftoverReplacements(App::AppFolder(), App::OwnFileNames());
    RemoveLeftoverReplacements(App::AppPath(QStringLiteral("\\Backup")), App::OwnFileNames());
    // The files that earlier e-mails handed to the mail program, long taken by now.
    RemoveOldMailFolders();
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
    return true;
}

void SetProgramIconAfterFirstPaint() {
    new FirstPaintWatch(
        [](QWidget*) {
            // Once the paint has reached the screen. Windows without an icon of their own
            // take it up at once.
            QMetaObject::invokeMethod(
                qApp, [] { QApplication::setWindowIcon(ProgramIcon()); }, Qt::QueuedConnection);
        },
        qApp);
}

void QuitApplication() {
    const int count = Forms::Count();
    for (int i = count - 1; i >= 0; --i) {
        if (i < Forms::Count())
            Forms::At(i).Unload();
    }
    desktop().endProgram();
}
