// A full disk, met for real on a small tmpfs mounted as the AppFolder: every file that the
// program replaces (the profile, its Backup copy, the working file) stays whole, the user is
// told which file and why, and the same action works once there is room again.

#include "AppInfo.h"
#include "BusinessProfile.h"
#include "FormWindow.h"
#include "FormsTestSupport.h"
#include "ImageBox.h"
#include "Master.h"
#include "MultiLineTextBox.h"
#include "ProposalSteps.h"
#include "SmallDisk.h"
#include "TextBox.h"
#include "app/frmSplash.h"
#include "app/frmStartup.h"
#include "profile/frmSetup.h"
#include "proposal/frmCreateProposal.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QPushButton>

namespace {

const QString Profile = QStringLiteral("\\BusinessInfo.txt");
const QString ProfileMirror = QStringLiteral("\\Backup\\BusinessInfo.txt");
const QString WorkingFile = QStringLiteral("\\ProposalTemp.txt");

QByteArray record(const QString& name) {
    return "\"" + name.toUtf8() + "\",\"1 Old Rd\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n";
}

// Pasted, as a user would put a long text in a box.
void pasteInto(QWidget* box, const QString& text) {
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QApplication::clipboard()->setText(text);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}

enum class Target { Profile, Backup, WorkingFile };

} // namespace

class FullDiskTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        App::setInstanceLockPath(m_lockFolder.filePath(QStringLiteral("larkspan.lock")));
    }
    void cleanupTestCase() { App::setInstanceLockPath(QString()); }

    void everyFileStaysWhole_data();
    void everyFileStaysWhole();

private:
    QTemporaryDir m_lockFolder;
};

void FullDiskTest::everyFileStaysWhole_data() {
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("pagesFree");
    QTest::addColumn<int>("newLength");

    // A new content longer than a page, so that one free page takes only part of it.
    QTest::newRow("profile, disk full") << int(Target::Profile) << 0 << 6;
    QTest::newRow("profile, one page free") << int(Target::Profile) << 1 << 6000;
    QTest::newRow("backup, room for the profile only") << int(Target::Backup) << 2 << 6000;
    QTest::newRow("working file, disk full") << int(Target::WorkingFile) << 0 << 6;
    QTest::newRow("working file, one page free") << int(Target::WorkingFile) << 1 << 6000;
}

void FullDiskTest::everyFileStaysWhole() {
    QFETCH(int, target);
    QFETCH(int, pagesFree);
    QFETCH(int, newLength);

    ProgramFixture fx;
    SmallDisk disk(fx.appFolder());
    if (!disk.mounted())
        QSKIP(qPrintable(disk.reason()));

    const QByteArray oldProfile = record(QStringLiteral("Old Co"));
    const QByteArray oldBody = "The old proposal.\r\n";
    fx.writeFile(Profile, oldProfile);
    fx.writeFile(ProfileMirror, oldProfile);
    fx.writeFile(WorkingFile, oldBody);
    const QString newText(newLength, u'N');

    QString failedName;
    if (Target(target) == Target::WorkingFile) {
        QVERIFY(openTermsStage());
        pasteInto(frmCreateProposal.txtBody, newText);
        QVERIFY(enterAmount(QStringLiteral("100")));
        disk.fill(pagesFree * SmallDisk::PageSize);
        QVERIFY(click(frmCreateProposal.cmdContinue));
        failedName = WorkingFile;
        // Told, and on to the payment stage with the body as typed: the page is printed
        // from the proposal, not from the working file.
        QVERIFY(!frmCreateProposal.fraStart->isVisible());
        QVERIFY(frmCreateProposal.fraPayments->isVisible());
        QVERIFY(frmCreateProposal.BuildProposal().body.startsWith(newText));
    } else {
        QVERIFY(startProgram());
        QTest::mouseClick(frmSplash.cmdContinue, Qt::LeftButton);
        settle();
        QVERIFY(frmSetup.IsVisible());
        activate(&frmSetup.window());
        pasteInto(frmSetup.txtBusiness[0], newText);
        disk.fill(pagesFree * SmallDisk::PageSize);
        QTest::mouseClick(frmSetup.Image1, Qt::LeftButton);
        failedName = Target(target) == Target::Backup ? ProfileMirror : Profile;
        QVERIFY(frmSetup.IsVisible());
        QCOMPARE(frmSetup.txtBusiness[0]->text(), newText);
    }

    QCOMPARE(fx.desktop.messages.size(), 1);
    QCOMPARE(fx.desktop.messages[0].text,
             QStringLiteral("Run-time error '61':\n\nDisk full\n\n") + fx.path(failedName));
    QCOMPARE(fx.desktop.messages[0].title, QStringLiteral("Larkspan"));
    QCOMPARE(fx.desktop.programEnds, 0);

    // The files are whole: the old content, or the new one where it was written in full.
    QCOMPARE(fx.readFile(Profile), Target(target) == Target::Backup ? record(newText) : oldProfile);
    QCOMPARE(fx.readFile(ProfileMirror), oldProfile);
    QCOMPARE(fx.readFile(WorkingFile), oldBody);
    // No temporary file is left behind.
    QCOMPARE(QDir(fx.appFolder()).entryList(QDir::Files),
             QStringList({"BusinessInfo.txt", "ProposalTemp.txt"}));
    QCOMPARE(QDir(fx.path(QStringLiteral("\\Backup"))).entryList(QDir::Files),
             QStringList({"BusinessInfo.txt"}));

    // With room again, the same action goes through.
    disk.empty();
    if (Target(target) == Target::WorkingFile) {
        // The proposal prints all the same: the page from what was typed.
        const Proposal printed = frmCreateProposal.BuildProposal();
        QVERIFY(printed.body.startsWith(newText));
        QCOMPARE(printed.price, Currency::fromCents(10000));
    } else {
        QTest::mouseClick(frmSetup.Image1, Qt::LeftButton);
        QCOMPARE(fx.readFile(Profile), record(newText));
        QCOMPARE(fx.readFile(ProfileMirror), record(newText));
    }
    QCOMPARE(fx.desktop.messages.size(), 1);
}

LARKSPAN_TEST_MAIN(FullDiskTest)
#include "tst_full_disk.moc"
