/*
 * Checks how forms load, activate, lose focus and close, and how the controls on them answer keys,
 * clicks and code. Real Qt widgets are driven by simulated input, and a probe form writes each
 * handler that runs into a list of strings, so the tests compare sequences and counts. Three probe
 * forms and one recording desktop are shared by all tests, which is why cleanup unloads the forms
 * and empties the logs. Message boxes go to the recording desktop instead of waiting for a user,
 * except in the question test, which takes it out for a moment. The tests of single controls build
 * their own widgets and leave the forms alone.
 */
#include "AppInfo.h"
#include "ControlEvents.h"
#include "Controls.h"
#include "Desktop.h"
#include "Dispatch.h"
#include "Form.h"
#include "FormWindow.h"
#include "MonthCalendar.h"
#include "MultiLineTextBox.h"
#include "OptionButton.h"
#include "RuntimeError.h"
#include "TestSupport.h"
#include "TextBox.h"
#include "Twips.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QEventLoop>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

// Lets the enum be a column type in the test data. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(DefaultAnswer)

namespace {

// A small form that records what happens to it.
class ProbeForm : public Form {
public:
    explicit ProbeForm(const QString& name) : Form(name) {}

    // Filled in the order the handlers run. Tests compare it whole, by its last entry or by
    // counting one name.
    QStringList events;
    int counter = 0; // a form variable: survives unloading
    // build() assigns these pointers anew at every load, so a test should read them after Load or
    // Show and not keep a copy across an Unload.
    TextBox* first = nullptr;
    TextBox* second = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* other = nullptr;

protected:
    void build(FormWindow& window) override {
        window.setWindowTitle(name());
        first = place(new TextBox(window.client()), "first", 120, 120, 1500, 300);
        // Tests recognise freshly built controls by this text: it returns after a reload, while
        // typed text does not.
        first->setText(QStringLiteral("design"));
        second = place(new TextBox(window.client()), "second", 120, 600, 1500, 300);
        ok = place(new QPushButton(QStringLiteral("&OK"), window.client()), "ok", 120, 1200, 900,
                   300);
        cancel = place(new QPushButton(QStringLiteral("Cancel"), window.client()), "cancel", 1200,
                       1200, 900, 300);
        other = place(new QPushButton(QStringLiteral("Other"), window.client()), "other", 2300,
                      1200, 900, 300);
        // Return in a text box should press ok and Esc should press cancel; the ampersand in the
        // ok caption gives it Alt+O as well.
        window.setDefaultButton(ok);
        window.setCancelButton(cancel);
        // The connection belongs to the button built here, so building the form again gives a new
        // button with one connection and a click is still logged once.
        QObject::connect(ok, &QPushButton::clicked, [this] { events << "ok"; });
        QObject::connect(cancel, &QPushButton::clicked, [this] { events << "cancel"; });
        QObject::connect(other, &QPushButton::clicked, [this] { events << "other"; });
        ControlEvents::onLostFocus(first, [this] { events << "first.LostFocus"; });
        window.setDesignSize(4000, 2400, FormWindow::Border::Fixed);
    }
    void Form_Load() override { events << "Load"; }
    void Form_Activate() override { events << "Activate"; }
    // The mode is logged because it carries the reason: 0 when the user closes the window, 1 when
    // the program calls Unload. The reference argument is left unchanged, so the unload goes
    // ahead.
    void Form_QueryUnload(int&, int unloadMode) override {
        events << QStringLiteral("QueryUnload %1").arg(unloadMode);
    }
};

QStringList loadedNames() {
    QStringList names;
    for (int i = 0; i < Forms::Count(); ++i)
        names << Forms::At(i).name();
    return names;
}

} // namespace

class FormsRuntimeTest : public QObject {
    Q_OBJECT
private slots:
    // Unload itself logs QueryUnload, and settle() may let late events in, so the lists are
    // cleared last. Clearing them earlier would leave entries for the next test. The counter is
    // not reset here.
    void cleanup() {
        for (ProbeForm* form : {&a, &b, &c})
            form->Unload();
        settle();
        for (ProbeForm* form : {&a, &b, &c})
            form->events.clear();
        desktop.messages.clear();
    }

    void loadCreatesDesignValuesAndUnloadDestroysThem();
    void formsListKeepsLoadOrder();
    void activateRunsOnlyWhenTheActivationMovesBetweenForms();
    void closeReasonTellsUserFromProgram();
    void lostFocusOnlyForMovesBetweenControls();
    void focusReturnsAfterAModalBox();
    void enterAndEscPressButtons();
    void enterAnswersAQuestionWithItsDefault_data();
    void enterAnswersAQuestionWithItsDefault();
    void optionButtonClickRules();
    void calendarRaisesDateClickOnlyForTheUser();
    void calendarWeekStartsOnTheLocalesFirstDay_data();
    void calendarWeekStartsOnTheLocalesFirstDay();
    void calendarShowsWhenItHasTheFocus();
    void textBoxKeyPressFiltersTypingAndPasting();
    void multiLineBoxHoldsCrLfAndCountsItTwice();
    void runtimeFailureIsShownOnceAndTheProgramGoesOn();

private:
    ProbeForm a{QStringLiteral("formA")};
    ProbeForm b{QStringLiteral("formB")};
    ProbeForm c{QStringLiteral("formC")};
    RecordingDesktop desktop;
};

void FormsRuntimeTest::loadCreatesDesignValuesAndUnloadDestroysThem() {
    a.Load();
    QVERIFY(a.IsLoaded());
    QVERIFY(!a.IsVisible());
    // Loading runs Form_Load but neither shows nor activates the form, so "Load" is the single
    // entry.
    QCOMPARE(a.events, QStringList{"Load"});
    a.first->setText(QStringLiteral("typed"));
    a.counter = 7;
    // Hiding keeps the window and its controls, so the typed text is still there afterwards.
    a.Hide();
    QCOMPARE(a.first->text(), QStringLiteral("typed"));
    a.Unload();
    QVERIFY(!a.IsLoaded());
    QCOMPARE(a.events, (QStringList{"Load", "QueryUnload 1"}));
    a.Load();
    // The text box was built anew, but counter is a member of the form object, which outlives its
    // window, so 7 remains.
    QCOMPARE(a.first->text(), QStringLiteral("design"));
    QCOMPARE(a.counter, 7);
}

void FormsRuntimeTest::formsListKeepsLoadOrder() {
    a.Load();
    b.Load();
    c.Load();
    b.Unload();
    QCOMPARE(loadedNames(), (QStringList{"formA", "formC"}));
    // Show loads a form that is not loaded. It then joins the end of the list, so b comes after c
    // although it was first loaded before it.
    b.Show();
    QCOMPARE(loadedNames(), (QStringList{"formA", "formC", "formB"}));
}

void FormsRuntimeTest::activateRunsOnlyWhenTheActivationMovesBetweenForms() {
    // QVERIFY inside this lambda returns from the lambda alone; the failure is recorded, but the
    // test goes on.
    const auto activeAndSettled = [](QWidget* window) {
        activate(window);
        // Late activation requests have arrived once the events posted until now are handled.
        QVERIFY(handlePostedEvents());
    };
    a.Show();
    activeAndSettled(&a.window());
    QCOMPARE(a.events, (QStringList{"Load", "Activate"}));
    // Showing the form that is already active must not count as a new activation.
    a.Show();
    QCOMPARE(a.events.count("Activate"), 1);

    // A dialog of the program takes the activation and gives it back: no Activate.
    QDialog dialog(&a.window());
    activeAndSettled(&dialog);
    dialog.hide();
    activeAndSettled(&a.window());
    QCOMPARE(a.events.count("Activate"), 1);

    // Moving on to another form, as the program does, and back: Activate each time.
    a.Hide();
    b.Show();
    activeAndSettled(&b.window());
    b.Hide();
    a.Show();
    activeAndSettled(&a.window());
    // So far b was entered once and a twice: at the start and on the return from b. The detour
    // through the dialog added nothing.
    QCOMPARE(b.events.count("Activate"), 1);
    QCOMPARE(a.events.count("Activate"), 2);

    // The user clicks from one visible form into the other.
    b.Show();
    activeAndSettled(&b.window());
    activeAndSettled(&a.window());
    // Both forms stay visible here, so the counts rise to 2 and 3 through the change of active
    // window alone, without a being hidden or shown again.
    QCOMPARE(b.events.count("Activate"), 2);
    QCOMPARE(a.events.count("Activate"), 3);
}

void FormsRuntimeTest::closeReasonTellsUserFromProgram() {
    a.Show();
    b.Show();
    // Closing the window stands for the user's close button and must give reason 0, while the
    // Unload call further down gives 1.
    a.window().close();
    settle();
    QVERIFY(!a.IsLoaded());
    // Showing the form has already logged other entries, so only the last one is compared.
    QCOMPARE(a.events.last(), QStringLiteral("QueryUnload 0"));
    b.Unload();
    QCOMPARE(b.events.last(), QStringLiteral("QueryUnload 1"));
}

void FormsRuntimeTest::lostFocusOnlyForMovesBetweenControls() {
    a.Show();
    activate(&a.window());
    a.first->setFocus();
    QTest::keyClick(a.first, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(a.second));
    QCOMPARE(a.events.count("first.LostFocus"), 1);

    // Giving the focus back to first is not a loss for it; the count rises from 1 to 2 with the
    // next line.
    a.first->setFocus();
    a.second->setFocus(); // code moving the focus counts too
    QCOMPARE(a.events.count("first.LostFocus"), 2);

    // Qt sends a focus-out event to the control here too, so the hook has to tell a change of
    // window from a move between controls. The count stays at 2.
    a.first->setFocus();
    b.Show();
    activate(&b.window()); // another window takes the activation: not a LostFocus
    QCOMPARE(a.events.count("first.LostFocus"), 2);
}

void FormsRuntimeTest::focusReturnsAfterAModalBox() {
    a.Show();
    activate(&a.window());
    a.first->setFocus();
    // Runs while MsgBox is still busy. Form b plays the part of the box, taking the activation
    // away from a as a real one would.
    desktop.onMessage = [this](const RecordingDesktop::Message&) {
        // While the box is up it has the activation.
        b.Show();
        activate(&b.window());
    };
    MsgBox(QStringLiteral("hello"));
    // Taken out again so that messages in later tests do not show and activate b.
    desktop.onMessage = nullptr;
    QCOMPARE(desktop.messages.last().title, App::Title());
    // b had the activation when the callback ended, so MsgBox itself must bring the focus back to
    // the control that had it, without a LostFocus on the way.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(a.first));
    QCOMPARE(a.events.count("first.LostFocus"), 0);
}

void FormsRuntimeTest::enterAndEscPressButtons() {
    a.Show();
    activate(&a.window());
    a.first->setFocus();
    QTest::keyClick(a.first, Qt::Key_Return);
    QTest::keyClick(a.first, Qt::Key_Escape);
    a.other->setFocus();
    // A focused button takes Enter for itself, so this gives "other" and not the default button's
    // "ok".
    QTest::keyClick(a.other, Qt::Key_Enter);
    // The access key presses the button visibly, so its click comes a moment later.
    QTest::keyClick(a.other, Qt::Key_O, Qt::AltModifier);
    // The filter drops Load, Activate and LostFocus entries. What remains is ok from Return,
    // cancel from Esc, other from Enter and ok again from Alt+O.
    QTRY_COMPARE(a.events.filter(QRegularExpression("^(ok|cancel|other)$")),
                 (QStringList{"ok", "cancel", "other", "ok"}));
}

void FormsRuntimeTest::enterAnswersAQuestionWithItsDefault_data() {
    QTest::addColumn<DefaultAnswer>("byDefault");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes by default, Enter") << DefaultAnswer::Yes << int(Qt::Key_Return) << true;
    QTest::newRow("No by default, Enter") << DefaultAnswer::No << int(Qt::Key_Return) << false;
    // Esc means No whatever the default is, and in the next row the Y key means Yes although No is
    // the default.
    QTest::newRow("Yes by default, Esc") << DefaultAnswer::Yes << int(Qt::Key_Escape) << false;
    QTest::newRow("No by default, Y") << DefaultAnswer::No << int(Qt::Key_Y) << true;
}

void FormsRuntimeTest::enterAnswersAQuestionWithItsDefault() {
    QFETCH(DefaultAnswer, byDefault);
    QFETCH(int, key);
    QFETCH(bool, yes);
    a.Show();
    activate(&a.window());
    a.first->setFocus();
    // The real box, answered by the key once it is up.
    QTimer::singleShot(0, [key] {
        QWidget* box = QApplication::activeModalWidget();
        QVERIFY(box);
        QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key(key));
    });
    // Without a desktop installed the question opens a real box. The recording one goes back
    // before the checks, since a failing QCOMPARE would return and leave it out for later tests.
    installDesktop(nullptr);
    const bool answer = AskYesNo(QStringLiteral("Delete it?"), QStringLiteral("Delete"), byDefault);
    installDesktop(&desktop);
    QCOMPARE(answer, yes);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(a.first));
}

void FormsRuntimeTest::optionButtonClickRules() {
    // The common parent makes the two buttons one group, in which selecting one deselects the
    // other.
    QWidget group;
    auto* one = new OptionButton(&group, QStringLiteral("one"));
    auto* two = new OptionButton(&group, QStringLiteral("two"));
    one->move(0, 0);
    two->move(0, 30);
    QStringList clicks;
    QObject::connect(one, &OptionButton::Click, [&] { clicks << "one"; });
    QObject::connect(two, &OptionButton::Click, [&] {
        clicks << "two";
        clicks << (one->Value() ? "one still selected" : "one deselected");
    });

    one->setValue(true);
    clicks << "after";
    // Click comes during setValue and not later, so "one" is logged ahead of "after". Handlers
    // must expect to run inside the assignment.
    QCOMPARE(clicks, (QStringList{"one", "after"}));
    one->setValue(true); // already selected: nothing
    QCOMPARE(clicks.size(), 2);

    activate(&group);
    QTest::mouseClick(two, Qt::LeftButton, {}, QPoint(8, two->height() / 2));
    // The first two entries are from above. The handler of two already finds one deselected, so
    // the group is consistent before Click is raised.
    QCOMPARE(clicks.mid(2), (QStringList{"two", "one deselected"}));
    QTest::mouseClick(two, Qt::LeftButton, {}, QPoint(8, two->height() / 2));
    // Clicking the button that is already selected adds nothing: the list still holds one, after,
    // two and one deselected.
    QCOMPARE(clicks.size(), 4);
}

void FormsRuntimeTest::calendarRaisesDateClickOnlyForTheUser() {
    MonthCalendar calendar(nullptr);
    calendar.resize(300, 220);
    int clicks = 0;
    QDate clicked;
    QObject::connect(&calendar, &MonthCalendar::DateClick, [&] {
        ++clicks;
        clicked = calendar.Value();
    });
    // Setting the date from code must stay silent, or a handler that sets the date would call
    // itself.
    calendar.setValue(QDate(2026, 12, 15));
    QCOMPARE(clicks, 0);
    activate(&calendar);

    auto* view = calendar.findChild<QTableView*>();
    QVERIFY(view);
    QModelIndex twentieth;
    // Row 0 holds the weekday headings. The number 20 occurs once in a month's grid, since the
    // neighbouring months fill in only their last and first days.
    for (int row = 1; row < view->model()->rowCount() && !twentieth.isValid(); ++row)
        for (int column = 0; column < view->model()->columnCount(); ++column)
            if (view->model()->index(row, column).data().toString() == QStringLiteral("20"))
                twentieth = view->model()->index(row, column);
    QVERIFY(twentieth.isValid());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(twentieth).center());
    QCOMPARE(clicks, 1);
    QCOMPARE(clicked, QDate(2026, 12, 20));

    view->setFocus();
    QTest::keyClick(view, Qt::Key_Right);
    QTest::keyClick(view, Qt::Key_Return);
    QTest::keyClick(view, Qt::Key_Space);
    // The mouse gave one click and the three keys add two: Right moves the date from the 20th to
    // the 21st, Return and Space confirm it.
    QCOMPARE(clicks, 3);
    QCOMPARE(clicked, QDate(2026, 12, 21));
}

void FormsRuntimeTest::calendarWeekStartsOnTheLocalesFirstDay_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<Qt::DayOfWeek>("firstDay");
    QTest::addColumn<QString>("firstColumn");

    QTest::newRow("US English: Sunday")
        << QLocale(QLocale::English, QLocale::UnitedStates) << Qt::Sunday << "S";
    QTest::newRow("German: Monday")
        << QLocale(QLocale::German, QLocale::Germany) << Qt::Monday << "M";
    QTest::newRow("C/POSIX reads as US English") << QLocale::c() << Qt::Sunday << "S";
}

void FormsRuntimeTest::calendarWeekStartsOnTheLocalesFirstDay() {
    QFETCH(QLocale, locale);
    QFETCH(Qt::DayOfWeek, firstDay);
    QFETCH(QString, firstColumn);

    // The default locale belongs to the whole process. A destructor puts it back even when a
    // failing check returns from the test early.
    struct RestoreLocale {
        QLocale saved;
        ~RestoreLocale() { QLocale::setDefault(saved); }
    } restore{QLocale()};
    // Set before the calendar is made, so that the calendar is built under the locale being
    // tested.
    QLocale::setDefault(locale);
    MonthCalendar calendar(nullptr);

    QCOMPARE(calendar.firstDayOfWeek(), firstDay);
    // The heading over the first column, and the first column of a week: 7 December 2026
    // is a Monday, the 6th a Sunday.
    auto* grid = calendar.findChild<QTableView*>();
    QVERIFY(grid);
    calendar.setValue(QDate(2026, 12, 15));
    QCOMPARE(grid->model()->index(0, 0).data().toString(), firstColumn);
    QString firstOfWeek;
    for (int row = 1; row < grid->model()->rowCount(); ++row)
        for (int column = 0; column < 7; ++column)
            if (grid->model()->index(row, column).data().toString() == QStringLiteral("15"))
                firstOfWeek = grid->model()->index(row, 0).data().toString();
    // 15 December 2026 is a Tuesday, so its week begins on the 13th if weeks start on Sunday and
    // on the 14th if they start on Monday.
    QCOMPARE(firstOfWeek, firstDay == Qt::Sunday ? QStringLiteral("13") : QStringLiteral("14"));
}

void FormsRuntimeTest::calendarShowsWhenItHasTheFocus() {
    QWidget window;
    auto* before = new TextBox(&window);
    before->setGeometry(0, 0, 100, 24);
    auto* calendar = new MonthCalendar(&window);
    calendar->setGeometry(0, 30, 240, 200);
    calendar->setValue(QDate(2026, 12, 15));
    activate(&window);
    before->setFocus();

    // The middle of the calendar's left edge, where the frame is drawn.
    const auto edge = [&] {
        return calendar->grab().toImage().pixelColor(0, calendar->height() / 2);
    };
    const QColor highlight = calendar->palette().color(QPalette::Highlight);
    // Checked first while the text box has the focus; otherwise a frame that is permanently
    // highlighted would pass.
    QVERIFY(edge() != highlight);

    QTest::keyClick(before, Qt::Key_Tab);
    // The focus sits on a child inside the calendar, not on the calendar itself, so the frame has
    // to follow the focus of its children.
    QVERIFY(calendar->isAncestorOf(QApplication::focusWidget()));
    QCOMPARE(edge(), highlight);

    // Qt reports Shift+Tab as Key_Backtab. One press has to leave the calendar altogether, not
    // stop at another of its children.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), before);
    QVERIFY(edge() != highlight);
}

void FormsRuntimeTest::textBoxKeyPressFiltersTypingAndPasting() {
    TextBox box(nullptr);
    QList<int> seen;
    // The handler receives the character code by reference: 0 swallows the key, and a changed
    // value is typed in its place.
    box.setKeyPress([&](int& keyAscii) {
        seen << keyAscii;
        if (keyAscii == 'x')
            keyAscii = 0;
        else if (keyAscii == 'a')
            keyAscii = 'A';
    });
    int keyUps = 0;
    ControlEvents::onKeyUp(&box, [&] { ++keyUps; });
    activate(&box);
    QTest::keyClicks(&box, QStringLiteral("xab"));
    QTest::keyClick(&box, Qt::Key_Backspace);
    QCOMPARE(box.text(), QStringLiteral("A"));
    // The handler sees the codes before its own changes, and Backspace arrives as 8. The x is
    // dropped, a turns into A, and Backspace removes the b, leaving "A".
    QCOMPARE(seen, (QList<int>{'x', 'a', 'b', 8}));
    // Four keys were pressed, and the swallowed x still gives its key-up.
    QCOMPARE(keyUps, 4);

    QApplication::clipboard()->setText(QStringLiteral("axbx"));
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    // Pasted text goes through the same handler character by character: axbx becomes Ab, added
    // after the existing A.
    QCOMPARE(box.text(), QStringLiteral("AAb"));
}

void FormsRuntimeTest::multiLineBoxHoldsCrLfAndCountsItTwice() {
    MultiLineTextBox box(nullptr);
    box.setMaxLength(6);
    activate(&box);
    QTest::keyClicks(&box, QStringLiteral("ab"));
    QTest::keyClick(&box, Qt::Key_Return);
    QTest::keyClicks(&box, QStringLiteral("cdef"));
    // The break counts as CR and LF: 2 + 2 + 2 makes 6, so e and f are refused.
    QCOMPARE(box.Text(), QStringLiteral("ab\r\ncd"));
    QTest::keyClick(&box, Qt::Key_Backspace);
    QTest::keyClick(&box, Qt::Key_Return); // needs two characters, only one left
    QCOMPARE(box.Text(), QStringLiteral("ab\r\nc"));

    box.setText(QString());
    QApplication::clipboard()->setText(QStringLiteral("1\r\n2\r\n3"));
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    // The pasted text has 8 characters and is cut to the 6 that fit, which end just after the
    // second break.
    QCOMPARE(box.Text(), QStringLiteral("1\r\n2\r\n"));

    // 0 means no limit: the 7 characters set next would not fit into 6. The lone CR among them is
    // turned into CR LF.
    box.setMaxLength(0);
    box.setText(QStringLiteral("x\r\ny\rz"));
    QCOMPARE(box.Text(), QStringLiteral("x\r\ny\r\nz"));
}

void FormsRuntimeTest::runtimeFailureIsShownOnceAndTheProgramGoesOn() {
    bool afterNested = false;
    Dispatch::run([&] {
        // The inner run passes the failure on to the outer one, so the line after it is skipped
        // and the user sees one message, not two.
        Dispatch::run(
            [] { throw RuntimeError(RuntimeError::FileNotFound, QStringLiteral("/data/x.txt")); });
        afterNested = true;
    });
    QVERIFY(!afterNested);
    QCOMPARE(desktop.messages.size(), 1);
    QCOMPARE(desktop.messages[0].text,
             QStringLiteral("Run-time error '53':\n\nFile not found\n\n/data/x.txt"));
    QCOMPARE(desktop.messages[0].title, QStringLiteral("Larkspan"));

    // The run that failed must leave Dispatch ready for the next handler.
    bool ran = false;
    Dispatch::run([&] { ran = true; });
    QVERIFY(ran);

    // A handler raised by a modal box's own event loop is outermost there: its failure
    // is shown and never travels through the loop into the handler that opened the box.
    bool boxClosedNormally = false;
    Dispatch::run([&] {
        QEventLoop modalLoop;
        // Queued before exec() so that it fires inside the loop. If the failure escaped the inner
        // run, quit() would be skipped and the loop would not end normally.
        QTimer::singleShot(0, [&] {
            Dispatch::run(
                [] { throw RuntimeError(RuntimeError::DiskFull, QStringLiteral("/data/y.txt")); });
            modalLoop.quit();
        });
        modalLoop.exec();
        boxClosedNormally = true;
    });
    QVERIFY(boxClosedNormally);
    // One message from the nested case and one from the loop; the failure inside the loop was
    // shown there and not a second time outside.
    QCOMPARE(desktop.messages.size(), 2);
    QVERIFY(desktop.messages[1].text.startsWith(QStringLiteral("Run-time error '61':")));
}

LARKSPAN_TEST_MAIN(FormsRuntimeTest)
#include "tst_forms_runtime.moc"
