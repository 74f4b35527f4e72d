/*
 * Takes the program from its start to its end: what is loaded first, where the splash leads, how
 * closing a window ends everything, and when the lock file forbids a start. The tests lay out
 * files in a temporary folder, call startProgram() or Main(), and then click through the real
 * forms. Those forms are global, and their load order, oldest first, is what many checks compare.
 * The path of the instance lock is shared by the whole process too: a test that redirects it has
 * to restore own.lock before its checks, because a failed check returns at once.
 */
#include "AppInfo.h"
#include "BusinessProfile.h"
#include "DataFolder.h"
#include "FolderFaults.h"
#include "Form.h"
#include "FormWindow.h"
#include "FormsTestSupport.h"
#include "Label.h"
#include "Master.h"
#include "ProposalSteps.h"
#include "Settings.h"
#include "SmallDisk.h"
#include "TextBox.h"
#include "app/frmSplash.h"
#include "app/frmStartup.h"
#include "profile/frmSetup.h"
#include "proposal/frmCreateProposal.h"
#include "proposal/frmShell.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLockFile>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Names begin with a backslash so that they can be appended to a folder: "\\Backup" followed by
// this one gives the path of the mirrored copy. The fixture turns such names into real paths.
const QString Profile = QStringLiteral("\\BusinessInfo.txt");
const QString Options = QStringLiteral("\\ProposalOptions.txt");
// One line of eight quoted fields, one for each box of the profile form. The first and the fifth
// are filled, so a swapped or shifted field shows up in the comparisons.
const QByteArray AceCo("\"Ace Co\",\"\",\"\",\"\",\"NY\",\"\",\"\",\"\"\r\n");

// The names come in load order, so last() is the form loaded most recently. A form that is hidden
// and shown again keeps its place; one that was unloaded and loaded again moves to the end.
QStringList loadedForms() {
    QStringList names;
    for (int i = 0; i < Forms::Count(); ++i)
        names << Forms::At(i).name();
    return names;
}

// What the profile form's boxes hold; the form is loaded for it if it was not yet, as it
// is when it is first shown.
QStringList boxTexts() {
    // Called for its effect of loading the form before the boxes are read. It adds frmSetup to the
    // loaded forms, so a check that this form is not loaded yet has to come before a call of
    // boxTexts().
    frmSetup.window();
    QStringList texts;
    for (TextBox* box : frmSetup.txtBusiness)
        texts << box->text();
    return texts;
}

// settle() follows the click so that the windows it opens, hides or unloads have changed before
// the caller's next line looks at them.
void click(QPushButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
}

// Notes the order in which the windows of the loaded forms go away.
class UnloadRecorder {
public:
    // Connects to the windows that exist at this moment; a form loaded later goes unnoticed. A
    // recorder is therefore made after the last form has come up and before anything is closed.
    UnloadRecorder() {
        for (int i = 0; i < Forms::Count(); ++i) {
            Form& form = Forms::At(i);
            const QString name = form.name();
            // The name is copied into the lambda, so nothing is asked of the form while its window
            // is being destroyed. The lambda writes through this, so the recorder has to stay in
            // place until the windows are gone.
            QObject::connect(&form.window(), &QObject::destroyed, [this, name] { order << name; });
        }
    }
    QStringList order;
};

// How far the user has gone before closing a window.
enum class Route { Splash, MainMenu, ProfileForm, CustomerEntry, ProposalForm, SplashAgain };

// Reaches the window of a route through the same buttons as a user and returns the form that is
// then on display. The longer routes pass through the shorter ones: ProposalForm goes over the
// splash, the main menu and customer entry.
Form& walk(Route route, ProgramFixture& fx) {
    // Continue leads to the main menu when both files are there and to the profile form otherwise.
    // They are left out for ProfileForm for that reason, and Splash stops before the choice is
    // made.
    if (route != Route::ProfileForm && route != Route::Splash) {
        fx.writeFile(Options, "");
        fx.writeFile(Profile, AceCo);
    }
    // QVERIFY returns without a value and cannot be used in a function that returns a reference,
    // so a failed start ends the whole test executable here.
    if (!startProgram())
        qFatal("the program did not start");
    if (route == Route::Splash)
        return frmSplash;
    click(frmSplash.cmdContinue);
    if (route == Route::ProfileForm)
        return frmSetup;
    if (route == Route::MainMenu)
        return frmStartup;
    click(frmStartup.cmdGosub);
    if (route == Route::CustomerEntry)
        return frmShell;
    if (route == Route::ProposalForm) {
        click(frmShell.cmdSchedule);
        return frmCreateProposal;
    }
    // This button brings the splash back instead of ending the program. The main menu and customer
    // entry stay loaded behind it.
    click(frmShell.cmdExit);
    return frmSplash;
}

} // namespace

class StartupTest : public QObject {
    Q_OBJECT
private slots:
    // A lock in a private folder keeps the tests from meeting the lock of a program in use on the
    // same machine, and keeps a lock file out of the folder listings that are compared. Tests that
    // change the path set it back to this one.
    void initTestCase() {
        App::setInstanceLockPath(m_lockFolder.filePath(QStringLiteral("own.lock")));
    }
    // An empty path gives the choice back to the program, which then uses .larkspan.lock in its
    // data folder.
    void cleanupTestCase() { App::setInstanceLockPath(QString()); }

    void firstStartInAnEmptyFolder();
    void laterFormsAreLoadedWhenFirstShown();
    void programIconComesAfterTheFirstPaint();
    void startRestoresTheProfileFromBackup();
    void splashContinueChoosesTheWayOn_data();
    void splashContinueChoosesTheWayOn();
    void splashShownAgainStartsFromItsDesign();
    void unrestorableBackupIsReadAndToldOnce_data();
    void unrestorableBackupIsReadAndToldOnce();
    void longLicenseeStopsShortOfTheVersion();
    void closingAnyWindowUnloadsEveryFormLastLoadedFirst_data();
    void closingAnyWindowUnloadsEveryFormLastLoadedFirst();
    void fileExitUnloadsEveryFormLastLoadedFirst();
    void hidingOrUnloadingByCodeNeverEnds();
    void enterOnTheMainMenuPressesGoto();
    void createModifyShowsTheSavedProfile();
    void mainMenuLoadSetsTheHelpFile();
    void secondCopyIsRefused();
    void staleLockOfACrashedCopyIsTakenOver();
    void lockOnAFullDiskDoesNotKeepTheUserOut();
    void lockFileThatIsNotAFileKeepsTheProgramFromStarting_data();
    void lockFileThatIsNotAFileKeepsTheProgramFromStarting();
    void ordinaryUserPrintsFromAPortableCopyOfRoots();
    void leftoversOfAKilledReplacementAreRemovedAtTheStart();

private:
    // Lives as long as the test object, so the folder of own.lock is there throughout the tests
    // and is removed after cleanupTestCase().
    QTemporaryDir m_lockFolder;
};

void StartupTest::firstStartInAnEmptyFolder() {
    ProgramFixture fx;
    // What the licence label shows each time it is painted, and which forms were loaded
    // at the splash's first paint.
    struct PaintSpy : QObject {
        QStringList captions;
        QStringList formsAtFirstPaint;
        // A filter on the application sees an event before the widget does, so the caption noted
        // is the one about to be painted. Returning false lets the paint go ahead.
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Paint &&
                watched->objectName() == QStringLiteral("lblLicenseTo")) {
                // The list of captions is still empty at the first paint, which makes it the
                // marker for taking the forms once and not again at later paints.
                if (captions.isEmpty())
                    formsAtFirstPaint = loadedForms();
                captions << static_cast<Label*>(watched)->Caption();
            }
            return false;
        }
    } spy;
    qApp->installEventFilter(&spy);
    // Main() brings the program up, and the paint follows from the event loop that qWaitFor() runs
    // below. The loaded forms are therefore checked before, during and after the first paint.
    const bool started = Main();
    QVERIFY(started);
    QCOMPARE(loadedForms(), QStringList{"frmSplash"});
    QVERIFY(QTest::qWaitFor([&] { return !spy.captions.isEmpty(); }, 5000));
    settle();
    qApp->removeEventFilter(&spy);

    // Only the splash is loaded, then and afterwards: every other form waits until it is
    // first needed.
    QCOMPARE(spy.formsAtFirstPaint, QStringList{"frmSplash"});
    QCOMPARE(loadedForms(), QStringList{"frmSplash"});
    QVERIFY(frmSplash.IsVisible());
    // Without a profile there is no name to append, so the caption ends in a blank. The design
    // caption has no blank at its end, which is how the two are told apart.
    QCOMPARE(frmSplash.lblLicenseTo->Caption(), QStringLiteral("Licensed to "));
    QCOMPARE(frmSplash.lblVersion->Caption(), QStringLiteral("Version 1.0.0"));
    // The design caption never reaches the screen: the first paint already has the licensee.
    QVERIFY(!spy.captions.isEmpty());
    QCOMPARE(spy.captions.first(), QStringLiteral("Licensed to "));
    // This loads frmSetup, so it stands after the checks that only the splash is loaded.
    QCOMPARE(boxTexts(), QStringList(8, QString()));
    // A first start writes nothing into an empty folder; the files appear later, when there is
    // something to save.
    QCOMPARE(folderListing(fx.appFolder()), QStringList{});
    QVERIFY(fx.desktop.messages.isEmpty());
}

// The profile and proposal forms are loaded as they are first shown, not at the start: the
// main menu comes up without them, and each then shows what its Load puts there.
void StartupTest::laterFormsAreLoadedWhenFirstShown() {
    ProgramFixture fx;
    fx.writeFile(Options, "");
    fx.writeFile(Profile, AceCo);
    QVERIFY(startProgram());
    click(frmSplash.cmdContinue);
    QVERIFY(frmStartup.IsVisible());
    // Continue has unloaded the splash, so the main menu is alone and neither the profile form nor
    // the proposal forms have been loaded for it.
    QCOMPARE(loadedForms(), QStringList{"frmStartup"});

    click(frmStartup.cmdGosub);
    click(frmShell.cmdSchedule);
    QVERIFY(frmCreateProposal.IsVisible());
    QCOMPARE(loadedForms(), (QStringList{"frmStartup", "frmShell", "frmCreateProposal"}));
    // Its Load has run: the lists are filled and the clause is there to be added.
    QCOMPARE(frmCreateProposal.cboPayments->count(), 8);
    QCOMPARE(frmCreateProposal.cboDays->currentText(), QStringLiteral("30"));
    QVERIFY(!frmCreateProposal.StandardClause.isEmpty());

    click(frmCreateProposal.cmdMenu);
    // trigger() fires the menu entry without opening the menu, so settle() has to be called by
    // hand where click() does it by itself.
    frmStartup.mnuModify->trigger();
    settle();
    QVERIFY(frmSetup.IsVisible());
    QCOMPARE(loadedForms().last(), QStringLiteral("frmSetup"));
    QCOMPARE(boxTexts(), (QStringList{"Ace Co", "", "", "", "NY", "", "", ""}));
    QVERIFY(fx.desktop.messages.isEmpty());
}

// Every window gets the program's icon in every size, but only once the first window has
// been painted.
void StartupTest::programIconComesAfterTheFirstPaint() {
    ProgramFixture fx;
    // The icon belongs to the application and outlasts a test. Clearing it first makes sure that
    // an icon seen at the first paint was set during this start.
    QApplication::setWindowIcon(QIcon());
    struct IconAtFirstPaint : QObject {
        // Three states are needed: no paint seen yet, painted without an icon, and painted with
        // one. Once it has a value, later paints do not change it.
        std::optional<bool> hadIcon;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (!hadIcon && event->type() == QEvent::Paint && watched->isWidgetType())
                hadIcon = !QApplication::windowIcon().isNull();
            return false;
        }
    } spy;
    qApp->installEventFilter(&spy);
    // Has to be called before Main(), while the first paint is still to come.
    SetProgramIconAfterFirstPaint();
    QVERIFY(Main());
    QVERIFY(QTest::qWaitFor([&] { return spy.hadIcon.has_value(); }, 5000));
    qApp->removeEventFilter(&spy);
    settle();

    // Expects false and not an empty value: a paint was seen, and the icon was not there yet.
    QCOMPARE(spy.hadIcon, std::optional<bool>(false));
    const QList<QSize> sizes{{16, 16}, {24, 24}, {32, 32}, {48, 48}, {256, 256}};
    QCOMPARE(QApplication::windowIcon().availableSizes(), sizes);
    // The splash existed before the icon was set, and the profile form below is loaded after it,
    // so both an open window and a later one are shown to have it.
    QCOMPARE(frmSplash.window().windowIcon().availableSizes(), sizes);
    click(frmSplash.cmdContinue);
    QCOMPARE(frmSetup.window().windowIcon().availableSizes(), sizes);
}

void StartupTest::startRestoresTheProfileFromBackup() {
    ProgramFixture fx;
    fx.writeFile(QStringLiteral("\\Backup\\BusinessInfo.txt"), AceCo);

    QVERIFY(startProgram());

    QCOMPARE(fx.readFile(Profile), AceCo);
    // Restoring is a copy and not a move: the mirror keeps its file with the same bytes.
    QCOMPARE(fx.readFile(QStringLiteral("\\Backup\\BusinessInfo.txt")), AceCo);
    QCOMPARE(boxTexts(), (QStringList{"Ace Co", "", "", "", "NY", "", "", ""}));
    QCOMPARE(frmSplash.lblLicenseTo->Caption(), QStringLiteral("Licensed to Ace Co"));
}

// In the rows, the main menu is reached exactly when both files are in the program's folder after
// Continue. One of them missing, even if the other was restored, leads to the profile form.
void StartupTest::splashContinueChoosesTheWayOn_data() {
    QTest::addColumn<QString>("options"); // where ProposalOptions.txt is: "app", "backup" or ""
    QTest::addColumn<QString>("profile"); // where BusinessInfo.txt is
    QTest::addColumn<bool>("profileGoneAfterStart");
    QTest::addColumn<bool>("toMainMenu");
    QTest::addColumn<bool>("optionsAfter");
    QTest::addColumn<bool>("profileAfter");

    QTest::newRow("both present: main menu") << "app"
                                             << "app" << false << true << true << true;
    QTest::newRow("profile only: profile form") << ""
                                                << "app" << false << false << false << true;
    QTest::newRow("both only in Backup: both restored, main menu")
        << "backup"
        << "backup" << false << true << true << true;
    // The start would already restore the profile, so the test deletes it again afterwards and
    // Continue has to fetch it from Backup itself. The missing options still send the user to the
    // profile form.
    QTest::newRow("no options, profile only in Backup at Continue: restored, profile form")
        << ""
        << "backup" << true << false << false << true;
    QTest::newRow("options only in Backup, no profile: options restored, profile form")
        << "backup"
        << "" << false << false << true << false;
    QTest::newRow("options present, no profile: profile form")
        << "app"
        << "" << false << false << true << false;
}

void StartupTest::splashContinueChoosesTheWayOn() {
    QFETCH(QString, options);
    QFETCH(QString, profile);
    QFETCH(bool, profileGoneAfterStart);
    QFETCH(bool, toMainMenu);
    QFETCH(bool, optionsAfter);
    QFETCH(bool, profileAfter);

    ProgramFixture fx;
    // Writes a file where a row asks for it. An empty place matches neither branch, so the file is
    // not made at all.
    const auto place = [&](const QString& where, const QString& name, const QByteArray& bytes) {
        if (where == QStringLiteral("app"))
            fx.writeFile(name, bytes);
        else if (where == QStringLiteral("backup"))
            fx.writeFile(QStringLiteral("\\Backup") + name, bytes);
    };
    place(options, Options, "");
    place(profile, Profile, AceCo);
    QVERIFY(startProgram());
    if (profileGoneAfterStart) {
        QVERIFY(QFile::remove(fx.path(Profile)));
        QVERIFY(!fx.exists(Profile));
    }

    click(frmSplash.cmdContinue);

    QVERIFY(!frmSplash.IsLoaded());
    QCOMPARE(frmStartup.IsVisible(), toMainMenu);
    QCOMPARE(frmSetup.IsVisible(), !toMainMenu);
    QCOMPARE(fx.exists(Options), optionsAfter);
    QCOMPARE(fx.exists(Profile), profileAfter);
    if (profileAfter)
        QCOMPARE(fx.readFile(Profile), AceCo);
    // On the way to the profile form the main menu is not even loaded, and the focus is in the
    // first box so that typing can begin at once.
    if (!toMainMenu) {
        QVERIFY(!frmStartup.IsLoaded());
        QCOMPARE(QApplication::focusWidget(), frmSetup.txtBusiness[0]);
    }
    // Unloading the splash leaves no window open for a moment, and that must not count as the end
    // of the program.
    QCOMPARE(fx.desktop.programEnds, 0);
    QVERIFY(fx.desktop.messages.isEmpty());
}

// The number is the run-time error that the message has to quote: 70 when the disk refuses the
// write, 75 when a folder has taken the file's name.
void StartupTest::unrestorableBackupIsReadAndToldOnce_data() {
    QTest::addColumn<bool>("readOnlyDisk"); // else a folder named like the profile
    QTest::addColumn<int>("number");

    QTest::newRow("read-only AppFolder") << true << 70;
    QTest::newRow("a folder named BusinessInfo.txt") << false << 75;
}

// A profile that is only in Backup and cannot be copied back is read from Backup; the user
// is told once, and Continue goes on every time.
void StartupTest::unrestorableBackupIsReadAndToldOnce() {
    QFETCH(bool, readOnlyDisk);
    QFETCH(int, number);

    ProgramFixture fx;
    // Declared after the fixture and so destroyed before it: the small disk is gone from the
    // folder before the fixture puts the folder away.
    std::unique_ptr<SmallDisk> disk;
    if (readOnlyDisk) {
        disk = std::make_unique<SmallDisk>(fx.appFolder());
        // A disk cannot be mounted everywhere. Where it fails, the row is skipped with the reason
        // and does not count as failed.
        if (!disk->mounted())
            QSKIP(qPrintable(disk->reason()));
    }
    fx.writeFile(Options, "");
    fx.writeFile(QStringLiteral("\\Backup\\BusinessInfo.txt"), AceCo);
    // The obstacle comes after the two files are written, because a disk made read-only would
    // refuse them too.
    if (readOnlyDisk)
        QVERIFY(disk->makeReadOnly());
    else
        QVERIFY(QDir().mkdir(fx.path(Profile)));

    QVERIFY(startProgram());
    QCOMPARE(boxTexts(), (QStringList{"Ace Co", "", "", "", "NY", "", "", ""}));
    QCOMPARE(frmSplash.lblLicenseTo->Caption(), QStringLiteral("Licensed to Ace Co"));
    QCOMPARE(fx.desktop.messages.size(), 1);
    const QString told = fx.desktop.messages[0].text;
    QVERIFY2(told.startsWith(
                 QStringLiteral("BusinessInfo.txt could not be restored from the Backup folder.")),
             qPrintable(told));
    // The message is checked in parts: what could not be done, the error number, and the full
    // paths of both the target and the copy in Backup, which the user needs to find the files.
    QVERIFY2(told.contains(QStringLiteral("Run-time error '%1':").arg(number)), qPrintable(told));
    QVERIFY2(told.contains(fx.path(Profile)), qPrintable(told));
    QVERIFY2(told.contains(fx.path(QStringLiteral("\\Backup\\BusinessInfo.txt"))),
             qPrintable(told));

    // The restore is bound to fail again here, and still Continue has to reach the main menu,
    // since the profile was read from Backup.
    click(frmSplash.cmdContinue);
    QVERIFY(frmStartup.IsVisible());
    QVERIFY(!frmSplash.IsLoaded());
    // Round again to the splash: its Continue still goes on, and nothing is said again.
    click(frmStartup.cmdGosub);
    click(frmShell.cmdExit);
    QVERIFY(frmSplash.IsVisible());
    click(frmSplash.cmdContinue);
    QVERIFY(frmStartup.IsVisible());
    // The count is still that of the start, although Continue was pressed twice with the obstacle
    // in place.
    QCOMPARE(fx.desktop.messages.size(), 1);
    QCOMPARE(fx.desktop.programEnds, 0);
    QCOMPARE(fx.readFile(QStringLiteral("\\Backup\\BusinessInfo.txt")), AceCo);
}

void StartupTest::longLicenseeStopsShortOfTheVersion() {
    ProgramFixture fx;
    // Long enough that the whole caption cannot fit to the left of the version.
    const QString name = QStringLiteral("Ace Roofing, Siding, Gutters and General Contracting of "
                                        "Greater Albany, Troy and Schenectady Inc.");
    fx.writeFile(Profile, "\"" + name.toUtf8() + "\",\"\",\"\",\"\",\"NY\",\"\",\"\",\"\"\r\n");
    QVERIFY(startProgram());
    // Waiting until the window is exposed means that the label has its final size and its
    // shortened text before either is measured.
    QVERIFY(QTest::qWaitForWindowExposed(&frmSplash.window()));

    // Caption() keeps the full string while text() is what is drawn. Shortening for the screen
    // must not reach the caption, so the two are compared separately.
    Label* licensee = frmSplash.lblLicenseTo;
    QCOMPARE(licensee->Caption(), QStringLiteral("Licensed to ") + name);
    // Shown cut short with an ellipsis, clear of the version on the same line and inside the form.
    QVERIFY2(licensee->text().endsWith(QChar(0x2026)), qPrintable(licensee->text()));
    QVERIFY(licensee->text().startsWith(QStringLiteral("Licensed to Ace Roofing")));
    QVERIFY2(licensee->geometry().right() < frmSplash.lblVersion->geometry().left(),
             qPrintable(QStringLiteral("%1 / %2")
                            .arg(licensee->geometry().right())
                            .arg(frmSplash.lblVersion->geometry().left())));
    // The label may lie clear of the version and still cut its text off at the edge, so the drawn
    // text itself is measured against the label's width.
    QVERIFY(licensee->fontMetrics().horizontalAdvance(licensee->text()) <= licensee->width());

    // A short name is shown whole.
    resetProgram();
    // The fixture and its folder stay in use. The program was reset, so the second start reads the
    // overwritten profile afresh.
    fx.writeFile(Profile, AceCo);
    QVERIFY(startProgram());
    QCOMPARE(frmSplash.lblLicenseTo->text(), QStringLiteral("Licensed to Ace Co"));
}

void StartupTest::splashShownAgainStartsFromItsDesign() {
    ProgramFixture fx;
    walk(Route::SplashAgain, fx);

    QVERIFY(frmSplash.IsVisible());
    QVERIFY(!frmShell.IsVisible());
    // The captions are those of the design again: the licensee and the version number are filled
    // in by the program's start, not by loading the form. Compare "Version No" here with "Version
    // 1.0.0" after a first start.
    QCOMPARE(frmSplash.lblLicenseTo->Caption(), QStringLiteral("Licensed to"));
    QCOMPARE(frmSplash.lblVersion->Caption(), QStringLiteral("Version No"));
    // The splash was unloaded by Continue and loaded anew, so it now stands last although it was
    // the first form of the run.
    QCOMPARE(loadedForms().last(), QStringLiteral("frmSplash"));

    click(frmSplash.cmdContinue);
    QVERIFY(!frmSplash.IsLoaded());
    QVERIFY(frmStartup.IsVisible());
    QCOMPARE(fx.desktop.programEnds, 0);
}

// The expected lists are load orders turned round. The proposal route loads frmStartup, frmShell
// and frmCreateProposal, so frmCreateProposal has to go first and frmStartup last.
void StartupTest::closingAnyWindowUnloadsEveryFormLastLoadedFirst_data() {
    QTest::addColumn<int>("route");
    QTest::addColumn<QStringList>("unloadOrder");

    QTest::newRow("splash") << int(Route::Splash) << QStringList{"frmSplash"};
    QTest::newRow("main menu") << int(Route::MainMenu) << QStringList{"frmStartup"};
    QTest::newRow("profile form") << int(Route::ProfileForm) << QStringList{"frmSetup"};
    QTest::newRow("customer entry")
        << int(Route::CustomerEntry) << QStringList{"frmShell", "frmStartup"};
    QTest::newRow("proposal form")
        << int(Route::ProposalForm) << QStringList{"frmCreateProposal", "frmShell", "frmStartup"};
    // The first splash is gone by now and this one was loaded last, so it leads the list.
    QTest::newRow("splash shown again")
        << int(Route::SplashAgain) << QStringList{"frmSplash", "frmShell", "frmStartup"};
}

void StartupTest::closingAnyWindowUnloadsEveryFormLastLoadedFirst() {
    QFETCH(int, route);
    QFETCH(QStringList, unloadOrder);

    ProgramFixture fx;
    Form& shown = walk(Route(route), fx);
    QVERIFY(shown.IsVisible());
    // Leaves unsaved text in the form, so that a close which saved or asked about it would change
    // the folder or leave a message.
    if (Route(route) == Route::ProfileForm)
        QTest::keyClicks(frmSetup.txtBusiness[0], "Not saved");
    const QStringList filesBefore = folderListing(fx.appFolder());
    // Made after the walk, when all the forms of the route are loaded, and before the close that
    // it has to observe.
    UnloadRecorder recorder;

    // A user's close: the close box, the system menu or Alt+F4.
    QVERIFY(shown.window().close());
    // The close reaches one window; the others are unloaded as a consequence, which settle() lets
    // finish before the order is read.
    settle();

    QCOMPARE(recorder.order, unloadOrder);
    QCOMPARE(Forms::Count(), 0);
    // Up to three windows go away, but the end of the program may be asked for once only.
    QCOMPARE(fx.desktop.programEnds, 1);
    QVERIFY(fx.desktop.messages.isEmpty());
    // Nothing is saved on the way out.
    QCOMPARE(folderListing(fx.appFolder()), filesBefore);
}

void StartupTest::fileExitUnloadsEveryFormLastLoadedFirst() {
    ProgramFixture fx;
    walk(Route::CustomerEntry, fx);
    // The detour over the splash leaves customer entry loaded but hidden behind the main menu.
    // File Exit has to unload it too, although the user cannot see it.
    click(frmShell.cmdExit);
    click(frmSplash.cmdContinue);
    QVERIFY(frmStartup.IsVisible());
    UnloadRecorder recorder;

    frmStartup.mnuExit->trigger();
    settle();

    // The main menu was shown again last but loaded first, and the load order decides, so it goes
    // last.
    QCOMPARE(recorder.order, (QStringList{"frmShell", "frmStartup"}));
    QCOMPARE(Forms::Count(), 0);
    QCOMPARE(fx.desktop.programEnds, 1);
    QVERIFY(fx.desktop.messages.isEmpty());
}

void StartupTest::hidingOrUnloadingByCodeNeverEnds() {
    ProgramFixture fx;
    walk(Route::ProposalForm, fx);
    // Continue on the splash unloaded it by code already.
    QVERIFY(!frmSplash.IsLoaded());
    // Loads the profile form without showing it, so that a form which was never visible is among
    // those hidden below.
    frmSetup.Load();

    // After this loop no window is visible, yet all four forms have to stay loaded and the program
    // has to go on. The casts give the list a single element type.
    for (Form* form : {static_cast<Form*>(&frmShell), static_cast<Form*>(&frmStartup),
                       static_cast<Form*>(&frmSetup), static_cast<Form*>(&frmCreateProposal)})
        form->Hide();
    settle();
    QCOMPARE(loadedForms(),
             (QStringList{"frmStartup", "frmShell", "frmCreateProposal", "frmSetup"}));

    // Taking one form from the middle leaves the order of the others as it was.
    frmCreateProposal.Unload();
    settle();
    QCOMPARE(loadedForms(), (QStringList{"frmStartup", "frmShell", "frmSetup"}));
    QCOMPARE(fx.desktop.programEnds, 0);
}

void StartupTest::enterOnTheMainMenuPressesGoto() {
    ProgramFixture fx;
    walk(Route::MainMenu, fx);
    // A key press goes by the active window and its focus, so the window has to be active before
    // the key is sent.
    activate(&frmStartup.window());

    // focusWidget() is null when nothing has the focus, and the window itself then receives the
    // key. Return has to reach the button in both cases.
    QWidget* target =
        QApplication::focusWidget() ? QApplication::focusWidget() : &frmStartup.window();
    QTest::keyClick(target, Qt::Key_Return);
    settle();

    // The main menu is hidden and not unloaded, so it is still there to come back to.
    QVERIFY(frmStartup.IsLoaded());
    QVERIFY(!frmStartup.IsVisible());
    QVERIFY(frmShell.IsVisible());
    QCOMPARE(fx.desktop.programEnds, 0);
}

void StartupTest::createModifyShowsTheSavedProfile() {
    ProgramFixture fx;
    walk(Route::MainMenu, fx);

    frmStartup.mnuModify->trigger();
    settle();
    QVERIFY(frmSetup.IsVisible());
    QVERIFY(frmStartup.IsLoaded());
    QVERIFY(!frmStartup.IsVisible());
    QCOMPARE(boxTexts(), (QStringList{"Ace Co", "", "", "", "NY", "", "", ""}));
    QCOMPARE(QApplication::focusWidget(), frmSetup.txtBusiness[0]);

    // The way back saves; the next visit shows what was saved.
    activate(&frmSetup.window());
    // End puts the cursor behind the present text, so the typing appends to it and "Ace Co"
    // becomes "Ace Co Roofing".
    QTest::keyClick(frmSetup.txtBusiness[0], Qt::Key_End);
    QTest::keyClicks(frmSetup.txtBusiness[0], " Roofing");
    click(frmSetup.cmdMenu);
    QVERIFY(frmStartup.IsVisible());
    frmStartup.mnuModify->trigger();
    settle();
    // The box and the file are both checked: the box alone could still hold the typed text without
    // anything having been saved.
    QCOMPARE(frmSetup.txtBusiness[0]->text(), QStringLiteral("Ace Co Roofing"));
    QVERIFY(fx.readFile(Profile).startsWith("\"Ace Co Roofing\","));
}

void StartupTest::mainMenuLoadSetsTheHelpFile() {
    ProgramFixture fx;
    QVERIFY(startProgram());
    // If the form were loaded already, the access below would not show that reaching the dialog
    // loads it.
    QVERIFY(!frmStartup.IsLoaded());

    // Reaching the common dialog loads the main menu, hidden, and its Load sets the file.
    QCOMPARE(frmStartup.dlgHelp().HelpFile, Settings::HelpFile);
    QVERIFY(frmStartup.IsLoaded());
    QVERIFY(!frmStartup.IsVisible());
    QVERIFY(frmSplash.IsVisible());
}

void StartupTest::secondCopyIsRefused() {
    ProgramFixture fx;
    // Without the lock a start would restore this file, as startRestoresTheProfileFromBackup()
    // shows. Its absence from the main folder afterwards proves that the refusal comes before any
    // work on files.
    fx.writeFile(QStringLiteral("\\Backup\\BusinessInfo.txt"), AceCo);
    QTemporaryDir lockFolder;
    const QString lockPath = lockFolder.filePath(QStringLiteral("running.lock"));
    // The test process takes the lock itself and so plays the copy that is already running. A wait
    // of 0 makes tryLock() answer at once.
    QLockFile running(lockPath);
    QVERIFY(running.tryLock(0));

    App::setInstanceLockPath(lockPath);
    const bool started = Main();
    App::setInstanceLockPath(m_lockFolder.filePath(QStringLiteral("own.lock")));

    QVERIFY(!started);
    QCOMPARE(fx.desktop.messages.size(), 1);
    QCOMPARE(fx.desktop.messages[0].text, QStringLiteral("Larkspan is already Running!"));
    QCOMPARE(fx.desktop.messages[0].title, QStringLiteral("Larkspan"));
    QCOMPARE(Forms::Count(), 0);
    // No file is touched: the mirror is not even restored.
    QCOMPARE(folderListing(fx.appFolder()), (QStringList{"Backup", "Backup/BusinessInfo.txt"}));
    // The running copy keeps its lock.
    QVERIFY(running.isLocked());
    // The lock file has to be intact and still name its holder, which is this process. A refused
    // start must neither remove nor rewrite it.
    qint64 pid = 0;
    QString host, application;
    QVERIFY(running.getLockInfo(&pid, &host, &application));
    QCOMPARE(pid, QCoreApplication::applicationPid());
}

void StartupTest::staleLockOfACrashedCopyIsTakenOver() {
    ProgramFixture fx;
    QTemporaryDir lockFolder;
    const QString lockPath = lockFolder.filePath(QStringLiteral("crashed.lock"));

    // A lock file as a copy leaves it when it crashes: its process is gone.
    QProcess gone;
    gone.start(QStringLiteral("true"), {});
    QVERIFY(gone.waitForStarted());
    // Read while the process is known to have started, because QProcess returns 0 here once it has
    // finished. After the wait below the number belongs to no running child.
    const qint64 deadPid = gone.processId();
    QVERIFY(gone.waitForFinished());
    QByteArray content;
    {
        // A real lock is taken just to obtain a file in the format of the Qt in use. It is read
        // inside the block, since QLockFile deletes its file when it is destroyed.
        QLockFile model(lockPath);
        QVERIFY(model.tryLock(0));
        QFile file(lockPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        content = file.readAll();
    }
    // The first line of the file is the process number. It is replaced, and everything from the
    // first line break on is kept, because QLockFile can tell that a process is gone only if the
    // file names this machine as the host.
    content = QByteArray::number(deadPid) + content.mid(content.indexOf('\n'));
    QFile stale(lockPath);
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.write(content);
    stale.close();

    App::setInstanceLockPath(lockPath);
    const bool started = Main();
    qint64 pid = 0;
    QString host, application;
    // A second QLockFile object reads the file without locking it. This happens before the path is
    // put back, while the file is as the start left it.
    const bool hasInfo = QLockFile(lockPath).getLockInfo(&pid, &host, &application);
    App::setInstanceLockPath(m_lockFolder.filePath(QStringLiteral("own.lock")));

    QVERIFY(started);
    QVERIFY(fx.desktop.messages.isEmpty());
    QVERIFY(frmSplash.IsVisible());
    QVERIFY(hasInfo);
    QCOMPARE(pid, QCoreApplication::applicationPid());
}

void StartupTest::lockOnAFullDiskDoesNotKeepTheUserOut() {
    ProgramFixture fx;
    QTemporaryDir lockFolder;
    // Mounted on the lock folder alone, so the program's data folder still has room. It is
    // declared after the folder and so taken down before the folder is removed.
    SmallDisk disk(lockFolder.path());
    if (!disk.mounted())
        QSKIP(qPrintable(disk.reason()));
    disk.fill(0);
    App::setInstanceLockPath(lockFolder.filePath(QStringLiteral("full.lock")));

    const bool started = Main();
    App::setInstanceLockPath(m_lockFolder.filePath(QStringLiteral("own.lock")));

    // A lock that cannot be written for lack of space is passed over in silence. That differs from
    // a lock name taken by something else, where the start is refused.
    QVERIFY(started);
    QVERIFY(frmSplash.IsVisible());
    QVERIFY(fx.desktop.messages.isEmpty());
}

void StartupTest::lockFileThatIsNotAFileKeepsTheProgramFromStarting_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("told");

    QTest::newRow("a link to a file") << "link"
                                      << "is a link.";
    QTest::newRow("a link to nothing") << "dangling"
                                       << "is a link.";
    QTest::newRow("a folder") << "folder"
                              << "is a folder.";
}

// Without its lock the program could run twice on the same files: it does not start, says
// which file is in the way, and changes nothing.
void StartupTest::lockFileThatIsNotAFileKeepsTheProgramFromStarting() {
    QFETCH(QString, kind);
    QFETCH(QString, told);

    ProgramFixture fx;
    fx.writeFile(Options, "");
    fx.writeFile(Profile, AceCo);
    QTemporaryDir outside;
    // The target of the link shows whether the program writes through the link: its content has to
    // be the same at the end.
    const QString precious = outside.filePath(QStringLiteral("precious.txt"));
    writeTestFile(precious, "keep me");
    // This file is not created. Opening the lock through the dangling link would make it appear,
    // which the last check rules out.
    const QString nothing = outside.filePath(QStringLiteral("nothing.txt"));
    const QString lockPath = fx.path(QStringLiteral("\\.larkspan.lock"));
    if (kind == u"link")
        QVERIFY(QFile::link(precious, lockPath));
    else if (kind == u"dangling")
        QVERIFY(QFile::link(nothing, lockPath));
    else
        QVERIFY(QDir().mkdir(lockPath));
    // Taken with the obstacle in place, so removing it would show as a difference too.
    const QStringList before = folderListing(fx.appFolder());

    // The empty path makes the program use .larkspan.lock in its data folder, which is where the
    // obstacle stands.
    App::setInstanceLockPath(QString());
    const bool started = Main();
    App::setInstanceLockPath(m_lockFolder.filePath(QStringLiteral("own.lock")));

    QVERIFY(!started);
    QVERIFY(StartWasRefused()); // the program ends with a failure status
    QCOMPARE(Forms::Count(), 0);
    QCOMPARE(fx.desktop.messages.size(), 1);
    const QString text = fx.desktop.messages[0].text;
    QCOMPARE(fx.desktop.messages[0].title, QStringLiteral("Larkspan"));
    QVERIFY2(text.startsWith(QStringLiteral("Larkspan cannot make sure that it is the only copy "
                                            "running on its data folder: its lock file\n") +
                             lockPath + u'\n' + told),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Larkspan has not started and has changed nothing.")),
             qPrintable(text));
    // The command to remove the obstacle is expected for the two links. The row with the folder
    // does not ask for it.
    if (kind != u"folder")
        QVERIFY2(text.contains(QStringLiteral("rm -- \"%1\"").arg(lockPath)), qPrintable(text));
    QCOMPARE(folderListing(fx.appFolder()), before);
    QCOMPARE(readTestFile(precious), QByteArray("keep me"));
    QVERIFY(!QFileInfo::exists(nothing));
}

// An ordinary user runs a portable copy that root unpacked with a profile in it: the data
// moves to the user's own folder once, and a proposal goes all the way to the printer there.
void StartupTest::ordinaryUserPrintsFromAPortableCopyOfRoots() {
    // Handing folders to another user and then acting as that user takes root's rights, so the
    // test is skipped for anyone else.
    if (::geteuid() != 0)
        QSKIP("a folder of root's is made by root only");
    QTemporaryDir root;
    // QTemporaryDir makes its folder accessible to its owner alone. With mode 0755 the ordinary
    // user can pass through it and read, but not write.
    QCOMPARE(::chmod(QFile::encodeName(root.path()).constData(), 0755), 0);
    DataFolderPlaces places;
    places.programFolder = root.filePath(QStringLiteral("portable"));
    places.installedShare = root.filePath(QStringLiteral("share/larkspan"));
    places.userFolder = root.filePath(QStringLiteral("home/.local/share/Larkspan"));
    places.ownFolder = places.userFolder + QStringLiteral("-private");
    writeTestFile(places.programFolder + QStringLiteral("/BusinessInfo.txt"), AceCo);
    writeTestFile(places.programFolder + QStringLiteral("/ProposalOptions.txt"), "");
    QCOMPARE(::chmod(QFile::encodeName(places.programFolder).constData(), 0755), 0);
    // Root creates these folders, so each level has to be handed over by itself. The last one has
    // to belong to the user for the data folder to be created inside it.
    for (const char* folder : {"home", "home/.local", "home/.local/share"}) {
        QVERIFY(QDir().mkpath(root.filePath(QLatin1String(folder))));
        QVERIFY(
            giveTo(root.filePath(QLatin1String(folder)), OrdinaryUser::uid(), OrdinaryUser::gid()));
    }
    // Taken before the run, to show at the end that the program left root's folder as it was.
    const QStringList programListing = folderListing(places.programFolder);
    const QString pdf = places.userFolder + QStringLiteral("/proposal.pdf");

    resetProgram();
    RecordingDesktop desktop;
    desktop.printerAnswer = RecordingDesktop::PrinterAnswer::PrintToPdf;
    desktop.pdfPath = pdf;
    // The result is carried out of the block, so that the checks come after the user and the
    // shared paths have been put back.
    bool printed = false;
    {
        // The process acts as the ordinary user for as long as this object lives, which is why the
        // run is enclosed in a block of its own.
        OrdinaryUser ordinary;
        if (!ordinary.active())
            QSKIP(qPrintable(ordinary.reason()));
        App::setInstanceLockPath(QString());
        // The steps sit in a lambda so that a failed one leaves only the lambda. The reset and the
        // lock path after the call are then put right in any case.
        const auto walk = [&] {
            // The data folder has to be settled before the start, because the start already looks
            // for the profile there.
            STEP_VERIFY(useDataFolder(places), "");
            STEP_VERIFY(startProgram(), "");
            click(frmSplash.cmdContinue);
            STEP_VERIFY(frmStartup.IsVisible(), "the main menu, with the profile copied in");
            STEP(openPaymentStage(QStringLiteral("1500")));
            // One payment of 1500 matches the proposed amount of 1500, so the schedule adds up
            // when Continue is clicked.
            STEP(chooseNumberOfPayments(1));
            STEP(clickCalendarDate(january(4)));
            STEP(typeInPaymentBox(0, QStringLiteral("1500")));
            STEP(pressTab());
            click(frmCreateProposal.cmdContinue);
            return true;
        };
        printed = walk();
        resetProgram();
        App::setInstanceLockPath(m_lockFolder.filePath(QStringLiteral("own.lock")));
    }
    // useDataFolder() changed a setting of the whole process, so it is cleared for the tests that
    // follow.
    App::setAppFolder(QString());

    QVERIFY(printed);
    QCOMPARE(desktop.printerDialogs, 1);
    // The one message is the notice that the program's folder cannot be written to; nothing else
    // on the way to the printer may add another.
    QCOMPARE(desktop.messages.size(), 1);
    QVERIFY2(
        desktop.messages[0].text.startsWith(
            QStringLiteral("Larkspan cannot write to the folder %1").arg(places.programFolder)),
        qPrintable(desktop.messages[0].text));
    // The size tells a printed page from a file that was merely created.
    QVERIFY(QFileInfo(pdf).size() > 1000);
    for (const char* name : {"BusinessInfo.txt", "ProposalTemp.txt", "Proposals.db"})
        QVERIFY2(QFileInfo::exists(places.userFolder + u'/' + QLatin1String(name)), name);
    QCOMPARE(folderListing(places.programFolder), programListing);
}

// A replacement killed in its middle leaves its temporary file, as large as the book: the next
// start removes those of the program's own files, and nothing else (a link named so, another
// file of the user's).
void StartupTest::leftoversOfAKilledReplacementAreRemovedAtTheStart() {
    ProgramFixture fx;
    fx.writeFile(Options, "");
    fx.writeFile(Profile, AceCo);
    // The first three names have the shape of a leftover: a dot, the name of a program file and an
    // ending of six characters. ".Proposals.db.notes" ends in five, and "Proposals.db.x1y2z3"
    // lacks the leading dot, so these two have to stay.
    for (const char* name :
         {"\\.Proposals.db.a1B2c3", "\\Backup\\.Proposals.db.Zz9Yy8", "\\.BusinessInfo.txt.q7W8e9",
          "\\.Proposals.db.notes", "\\Proposals.db.x1y2z3"})
        fx.writeFile(QString::fromLatin1(name), "left over");
    QTemporaryDir outside;
    const QString precious = outside.filePath(QStringLiteral("precious.txt"));
    writeTestFile(precious, "keep me");
    // The name fits the pattern in full, so being a link is what has to save it. Its target lies
    // outside the folder and must keep its content.
    QVERIFY(QFile::link(precious, fx.path(QStringLiteral("\\.Larkspan.ini.L1n2k3"))));

    QVERIFY(Main());
    QVERIFY(!fx.exists(QStringLiteral("\\.Proposals.db.a1B2c3")));
    QVERIFY(!fx.exists(QStringLiteral("\\Backup\\.Proposals.db.Zz9Yy8")));
    QVERIFY(!fx.exists(QStringLiteral("\\.BusinessInfo.txt.q7W8e9")));
    QVERIFY(fx.exists(QStringLiteral("\\.Proposals.db.notes")));
    QVERIFY(fx.exists(QStringLiteral("\\Proposals.db.x1y2z3")));
    // isSymLink() asks about the link itself, whereas exists() would follow it to its target.
    QVERIFY(QFileInfo(fx.path(QStringLiteral("\\.Larkspan.ini.L1n2k3"))).isSymLink());
    QCOMPARE(readTestFile(precious), QByteArray("keep me"));
}

LARKSPAN_TEST_MAIN(StartupTest)
#include "tst_startup.moc"
