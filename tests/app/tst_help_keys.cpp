/*
 * Presses keys on the program's forms and checks what F1, Esc, F10, Enter and the arrow keys do to
 * the help requests, the help window, the menu bar and the focus. A test brings a form up through
 * openForm or the proposal steps, notes which widget has the focus, sends keys and then reads what
 * the fixture's recording desktop has collected. Failed steps are recorded without stopping the
 * caller, so tests that use openForm ask QTest::currentTestFailed() right after it. The help
 * window is one shared instance that outlives a fixture, so it is hidden between tests.
 */
#include "FormWindow.h"
#include "HelpWindow.h"
#include "MultiLineTextBox.h"
#include "ProposalSteps.h"
#include "QtDesktop.h"
#include "Settings.h"
#include "TestSupport.h"
#include "app/frmSplash.h"
#include "app/frmStartup.h"
#include "profile/frmSetup.h"
#include "proposal/frmCreateProposal.h"
#include "proposal/frmShell.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <memory>

namespace {

// The real help window behind the desktop seam, while everything else is recorded.
class HelpShowingDesktop : public RecordingDesktop {
public:
    // The request is recorded first, then a temporary QtDesktop gets the same arguments and brings
    // up the shared HelpWindow.
    void showHelp(const QString& helpFile, int command, qint32 context) override {
        RecordingDesktop::showHelp(helpFile, command, context);
        QtDesktop().showHelp(helpFile, command, context);
    }
};

// Brings a form up as a user reaches it; "terms" and "payments" are the two stages of
// the proposal form.
Form& openForm(const QString& which) {
    // A reference has to be returned even when a step fails, so the bool results are dropped here.
    // The form may then be in the wrong state, and callers must not use it before asking
    // currentTestFailed().
    if (which == QStringLiteral("customer")) {
        static_cast<void>(openCustomerEntry()); // a failed step is recorded; the caller stops
        return frmShell;
    }
    if (which == QStringLiteral("terms")) {
        static_cast<void>(openTermsStage()); // a failed step is recorded; the caller stops
        return frmCreateProposal;
    }
    if (which == QStringLiteral("payments")) {
        static_cast<void>(openPaymentStage(
            QStringLiteral("1000"))); // a failed step is recorded; the caller stops
        return frmCreateProposal;
    }
    // "profile" is not tested by name: whatever is not listed above ends at frmSetup. The casts
    // give the conditional one common type, as the three form classes are not convertible to one
    // another.
    Form& form = which == QStringLiteral("splash") ? static_cast<Form&>(frmSplash)
                 : which == QStringLiteral("menu") ? static_cast<Form&>(frmStartup)
                                                   : static_cast<Form&>(frmSetup);
    form.Show();
    // Keys follow the focus, so the form's window has to be the active one before pressAnywhere is
    // called.
    activate(&form.window());
    return form;
}

// A key pressed where a user's keyboard sends it: the focus, or the active window.
void pressAnywhere(Qt::Key key) {
    QWidget* target =
        QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    // QVERIFY2 returns from this helper only. The failure is recorded, but the calling test runs
    // on to its own checks.
    QVERIFY2(target, "no window is active");
    QTest::keyClick(target, key);
}

} // namespace

// Qt Test runs init and cleanup around each data row as well as around each plain test, so no row
// sees the forms or recordings of the one before.
class HelpKeysTest : public QObject {
    Q_OBJECT
private slots:
    void init() { fixture = std::make_unique<ProgramFixture>(); }
    // Runs after a failed test too. The window is hidden while the fixture still exists, and a
    // later isVisible() then proves that the window was shown by that test.
    void cleanup() {
        HelpWindow::instance().hide();
        fixture.reset();
    }

    void f1OpensTheHelpOfTheFormWithTheFocus_data();
    void f1OpensTheHelpOfTheFormWithTheFocus();
    void escClosesTheHelpWindowAndTheFormCarriesOn();
    void f10OpensTheMainMenusBar();
    void f10LightsTheProposalFormsHelpEntry();
    void leavingTheMenuBarGivesTheFocusBack_data();
    void leavingTheMenuBarGivesTheFocusBack();
    void f10DoesNothingOnAFormWithoutAMenuBar_data();
    void f10DoesNothingOnAFormWithoutAMenuBar();

private:
    // A pointer, so that the fixture can be built and destroyed per row; a plain member would live
    // as long as the test object.
    std::unique_ptr<ProgramFixture> fixture;
};

// Both proposal rows expect the same request because the two stages belong to one form; the other
// four forms ask with command 15 and context 0.
void HelpKeysTest::f1OpensTheHelpOfTheFormWithTheFocus_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("context");

    QTest::newRow("splash: contents") << "splash" << 15 << 0;
    QTest::newRow("main menu: contents") << "menu" << 15 << 0;
    QTest::newRow("business profile: contents") << "profile" << 15 << 0;
    QTest::newRow("customer entry: contents") << "customer" << 15 << 0;
    QTest::newRow("proposal terms: topic 400") << "terms" << 1 << 400;
    QTest::newRow("proposal payments: topic 400") << "payments" << 1 << 400;
}

void HelpKeysTest::f1OpensTheHelpOfTheFormWithTheFocus() {
    QFETCH(QString, form);
    QFETCH(int, command);
    QFETCH(int, context);

    Form& shown = openForm(form);

    if (QTest::currentTestFailed())

        return;
    // Noted before the key, for the comparison at the end. It may be null, and then the test asks
    // that it is still null afterwards.
    QWidget* focused = QApplication::focusWidget();
    pressAnywhere(Qt::Key_F1);

    // The size is compared first: a failed QCOMPARE leaves the test, so an empty list is never
    // indexed.
    QCOMPARE(fixture->desktop.helpRequests.size(), 1);
    QCOMPARE(fixture->desktop.helpRequests[0].helpFile, Settings::HelpFile);
    QCOMPARE(fixture->desktop.helpRequests[0].command, command);
    QCOMPARE(fixture->desktop.helpRequests[0].context, context);
    QVERIFY(fixture->desktop.messages.isEmpty());
    // Asking for help changes nothing on the form.
    QVERIFY(shown.IsVisible());
    QCOMPARE(QApplication::focusWidget(), focused);
}

void HelpKeysTest::escClosesTheHelpWindowAndTheFormCarriesOn() {
    // Declared before helpShowing, so it is destroyed after it: the fixture's recorder is put back
    // once the temporary desktop has gone, and before cleanup resets the fixture.
    struct Restore {
        RecordingDesktop& recording;
        ~Restore() { installDesktop(&recording); }
    } restore{fixture->desktop};
    HelpShowingDesktop helpShowing;

    QVERIFY(openCustomerEntry());
    QVERIFY(typeKeys(QStringLiteral("Ann Lee")));
    QVERIFY(pressKey(Qt::Key_F1));

    HelpWindow& help = HelpWindow::instance();
    QVERIFY(help.isVisible());
    // Only the end is compared, because the folder part of the page's path is not fixed by this
    // test.
    QVERIFY2(help.currentPage().endsWith(QStringLiteral("contents.html")),
             qPrintable(help.currentPage()));
    // Without this, Esc could go to the name box on customer entry instead of the help window.
    activate(&help);
    pressAnywhere(Qt::Key_Escape);
    QVERIFY(!help.isVisible());

    // Back on customer entry, what was typed is still there: the form was not opened anew.
    activate(&frmShell.window());
    QCOMPARE(frmShell.txtName->Text(), QStringLiteral("Ann Lee"));
    QVERIFY(frmShell.IsVisible());
}

void HelpKeysTest::f10OpensTheMainMenusBar() {
    openForm(QStringLiteral("menu"));
    if (QTest::currentTestFailed())
        return;
    QWidget* focused = QApplication::focusWidget();

    pressAnywhere(Qt::Key_F10);
    // The menu may open only after events have been handled, so this waits for it instead of
    // checking once.
    QTRY_VERIFY(QApplication::activePopupWidget());
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QCOMPARE(menu->objectName(), QStringLiteral("mnuFile"));
    QCOMPARE(frmStartup.window().menuBar()->activeAction(), menu->menuAction());

    // Esc closes the menu and leaves its bar entry lit; Esc again (or F10) gives the
    // focus back where it was.
    QTest::keyClick(menu, Qt::Key_Escape);
    // The popup has to be gone before the next key: pressAnywhere looks at the focus widget and
    // does not consider popups.
    QTRY_VERIFY(!QApplication::activePopupWidget());
    pressAnywhere(Qt::Key_F10);
    QCOMPARE(QApplication::focusWidget(), focused);
    QVERIFY(!frmStartup.window().menuBar()->activeAction());
    QVERIFY(frmStartup.IsVisible());
}

void HelpKeysTest::f10LightsTheProposalFormsHelpEntry() {
    QVERIFY(openTermsStage());
    // Kept to show at the end that neither F10, Esc nor Enter changed the text.
    const QString body = frmCreateProposal.txtBody->Text();
    QMenuBar* bar = frmCreateProposal.window().menuBar();

    QVERIFY(pressKey(Qt::Key_F10));
    QVERIFY(bar->hasFocus());
    QCOMPARE(bar->activeAction(), frmCreateProposal.mnuHelp);
    QVERIFY(pressKey(Qt::Key_Escape));
    QVERIFY2(hasFocus(frmCreateProposal.txtBody), qPrintable(focusName()));
    // Lighting the entry and leaving it with Esc is not a click, so no help has been asked for
    // yet.
    QVERIFY(fixture->desktop.helpRequests.isEmpty());

    // F10 again goes back too.
    QVERIFY(pressKey(Qt::Key_F10));
    QVERIFY(bar->hasFocus());
    QVERIFY(pressKey(Qt::Key_F10));
    QVERIFY2(hasFocus(frmCreateProposal.txtBody), qPrintable(focusName()));
    QVERIFY(!bar->activeAction());

    // Enter on the lit entry is its Click: the proposal form's help topic.
    QVERIFY(pressKey(Qt::Key_F10));
    QVERIFY(pressKey(Qt::Key_Return));
    // The plain recorder opens no help window, so the focus can be checked on the body straight
    // after Enter.
    QVERIFY2(hasFocus(frmCreateProposal.txtBody), qPrintable(focusName()));
    QCOMPARE(fixture->desktop.helpRequests.size(), 1);
    QCOMPARE(fixture->desktop.helpRequests[0].command, 1);
    QCOMPARE(fixture->desktop.helpRequests[0].context, 400);
    // Neither key reached the body; the terms stage is as it was.
    QCOMPARE(frmCreateProposal.txtBody->Text(), body);
    QVERIFY(frmCreateProposal.fraStart->isVisible());
}

void HelpKeysTest::leavingTheMenuBarGivesTheFocusBack_data() {
    QTest::addColumn<QString>("form");
    // Keys pressed where the keyboard sends them; "menu" is Esc in the open menu.
    QTest::addColumn<QList<int>>("keys");
    const int escape = Qt::Key_Escape;
    // The rows differ in the way out: Esc twice, Left and then Esc, or Esc and then F10. They must
    // all end with the focus where it started and no bar entry lit.
    QTest::newRow("proposal form: F10, Right, Esc, Esc")
        << "terms" << QList<int>{Qt::Key_F10, Qt::Key_Right, escape, escape};
    QTest::newRow("proposal form: F10, Right, Left, Esc")
        << "terms" << QList<int>{Qt::Key_F10, Qt::Key_Right, Qt::Key_Left, escape};
    QTest::newRow("proposal form: F10, Right, Esc, F10")
        << "terms" << QList<int>{Qt::Key_F10, Qt::Key_Right, escape, Qt::Key_F10};
    QTest::newRow("payment stage: F10, Right, Esc, Esc")
        << "payments" << QList<int>{Qt::Key_F10, Qt::Key_Right, escape, escape};
    QTest::newRow("main menu: F10, Right, Esc, Esc")
        << "menu" << QList<int>{Qt::Key_F10, Qt::Key_Right, escape, escape};
}

void HelpKeysTest::leavingTheMenuBarGivesTheFocusBack() {
    QFETCH(QString, form);
    QFETCH(QList<int>, keys);
    Form& shown = openForm(form);
    if (QTest::currentTestFailed())
        return;
    QWidget* focused = QApplication::focusWidget();
    // A null here would make the comparison at the end pass without showing that any focus was
    // given back.
    QVERIFY(focused);
    QMenuBar* bar = shown.window().menuBar();

    for (int key : keys) {
        // An open menu comes first, since a popup takes the keyboard while the focus widget can
        // still be the one beneath it. The target is chosen anew for each key because the key
        // before may have opened or closed a menu.
        QWidget* target = QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                          : QApplication::focusWidget()     ? QApplication::focusWidget()
                                                            : QApplication::activeWindow();
        QVERIFY(target);
        QTest::keyClick(target, Qt::Key(key));
        // Lets queued events, such as a menu closing, take effect before the next target is
        // picked.
        QCoreApplication::processEvents();
    }

    QTRY_VERIFY(!QApplication::activePopupWidget());
    QCOMPARE(QApplication::focusWidget(), focused);
    QVERIFY(!bar->activeAction());
    QVERIFY(fixture->desktop.helpRequests.isEmpty());
    // What is typed next goes where the focus was, as before the menu bar was opened.
    if (auto* body = qobject_cast<MultiLineTextBox*>(focused)) {
        // Runs only when the focus was in a multi-line box; for other widgets the cast gives null
        // and the block is skipped. One "x" must make the text exactly one character longer, and
        // the days box must still read 30, so the key went nowhere else.
        const QString before = body->Text();
        QVERIFY(typeKeys(QStringLiteral("x")));
        QCOMPARE(body->Text().size(), before.size() + 1);
        QCOMPARE(frmCreateProposal.cboDays->currentText(), QStringLiteral("30"));
    }
}

// These are the forms that the F10 tests above leave out; splash and profile come from the end of
// openForm, customer from its first branch.
void HelpKeysTest::f10DoesNothingOnAFormWithoutAMenuBar_data() {
    QTest::addColumn<QString>("form");
    QTest::newRow("splash") << "splash";
    QTest::newRow("business profile") << "profile";
    QTest::newRow("customer entry") << "customer";
}

void HelpKeysTest::f10DoesNothingOnAFormWithoutAMenuBar() {
    QFETCH(QString, form);

    Form& shown = openForm(form);

    if (QTest::currentTestFailed())

        return;
    QWidget* focused = QApplication::focusWidget();
    pressAnywhere(Qt::Key_F10);

    QCOMPARE(QApplication::focusWidget(), focused);
    QVERIFY(!QApplication::activePopupWidget());
    QVERIFY(shown.IsVisible());
    QVERIFY(fixture->desktop.helpRequests.isEmpty());
    // The key is ignored silently: not even a beep is recorded.
    QCOMPARE(fixture->desktop.beeps, 0);
}

LARKSPAN_TEST_MAIN(HelpKeysTest)
#include "tst_help_keys.moc"
