/*
 * Checks what assistive technology is told about the program's windows by asking Qt's
 * accessibility interfaces directly, with no screen reader running. A fresh fixture is built
 * before each test; the test then brings a form to the state a user would meet and compares
 * accessible names, roles and states with the expected text. One table-driven test looks up single
 * controls by object name, while two others sweep a form's widget or accessibility tree, so that a
 * control added later is checked as well. The steps that open a stage have to succeed before the
 * lookups, because labels and dates are set on the way there.
 */
#include "Form.h"
#include "FormWindow.h"
#include "FormsTestSupport.h"
#include "HelpWindow.h"
#include "Label.h"
#include "MonthCalendar.h"
#include "ProposalSteps.h"
#include "TextBox.h"
#include "app/frmSplash.h"
#include "app/frmStartup.h"
#include "profile/frmSetup.h"
#include "proposal/frmCreateProposal.h"
#include "proposal/frmShell.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTextBrowser>
#include <memory>

namespace {

// The sweeps run over this list and formNamed() searches it, so a new form has to be entered here
// to be covered. The help window is not a Form and is tested separately.
const QList<Form*> allForms{&frmSplash, &frmStartup, &frmSetup, &frmShell, &frmCreateProposal};

// Turns the form name of a data row into the global object by a linear search. The caller uses the
// result directly, so a data row has to spell the name exactly as name() returns it.
Form* formNamed(const QString& name) {
    for (Form* form : allForms)
        if (form->name() == name)
            return form;
    return nullptr;
}

// What a screen reader announces a control by: its name, or for a combo box, whose name
// under Linux is its current text, the first label that it is tied to.
QString spokenName(QWidget* widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    // A readable placeholder instead of an empty string makes a failed comparison show that Qt had
    // no interface for the widget, and not merely no name.
    if (!accessible)
        return QStringLiteral("(no accessible interface)");
    if (qobject_cast<QComboBox*>(widget)) {
        // The relation is followed from the combo box to its label, and the label's own name is
        // returned. A combo box without a tied label gives an empty string, which fails the tests
        // that expect a name.
        const auto labels = accessible->relations(QAccessible::Label);
        return labels.isEmpty() ? QString() : labels.constFirst().first->text(QAccessible::Name);
    }
    return accessible->text(QAccessible::Name);
}

// The form's own controls that a user types into or picks from (not the parts that Qt
// builds inside a combo box or a calendar).
bool isInput(const QWidget* widget) {
    // The name is tested before the type, because parts made by Qt, such as a line edit inside a
    // larger control, would pass the casts below as well. Such parts have no object name or one
    // that starts with qt_.
    const QString name = widget->objectName();
    if (name.isEmpty() || name.startsWith(QStringLiteral("qt_")))
        return false;
    // qobject_cast also accepts subclasses, so the program's own control classes count as soon as
    // they derive from one of these four.
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget) ||
           qobject_cast<const QComboBox*>(widget) || qobject_cast<const QCalendarWidget*>(widget);
}

// Everything shown below `node` that a screen reader walks to, with what it is called:
// containers (fillers, the menu bar, scroll bars) may go unnamed, and what Qt builds
// inside a combo box is announced by the combo box.
void collectShown(QAccessibleInterface* node, QList<QAccessibleInterface*>& shown) {
    // Walks depth first, with a parent listed before its children; the starting node itself is not
    // listed. An invisible child is left out together with everything below it.
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        if (!child || child->state().invisible)
            continue;
        // The child is recorded before its role is looked at, so a combo box or scroll bar still
        // appears in the list and only its inside is left out.
        shown << child;
        if (child->role() != QAccessible::ComboBox && child->role() != QAccessible::ScrollBar)
            collectShown(child, shown);
    }
}

// Qt keeps the returned interface in its own cache, so callers must not delete it.
QAccessibleInterface* accessible(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

// The calendar's grid of days, as a table.
QAccessibleTableInterface* calendarGrid() {
    // The view may be missing, may have no interface, or may not be a table; all three give null,
    // so callers verify the grid before they use it.
    auto* view = frmCreateProposal.Calendar1->findChild<QTableView*>();
    QAccessibleInterface* grid = view ? accessible(view) : nullptr;
    return grid ? grid->tableInterface() : nullptr;
}

} // namespace

class ScreenReaderNamesTest : public QObject {
    Q_OBJECT
private slots:
    // QTest runs init() and cleanup() around each data row as well as around each plain test, so a
    // row starts with a newly built fixture even if the one before it failed halfway. The _data
    // functions run outside that pair and must not use the fixture.
    void init() { fixture = std::make_unique<ProgramFixture>(); }
    void cleanup() { fixture.reset(); }

    void eachControlIsNamedByItsOwnCaption_data();
    void eachControlIsNamedByItsOwnCaption();
    void noInputIsNamedAfterItsFrameOrLeftUnnamed();
    void nothingShownIsNamedAfterAFrameOrLeftUnnamed_data();
    void nothingShownIsNamedAfterAFrameOrLeftUnnamed();
    void aPickedDateIsHeardWithItsPayment();
    void theCalendarKeepsItsNameWhenTheFocusIsInIt();
    void eachWindowIsAnnouncedAsAWindowByItsTitle();
    void calendarDaysAreHeardAsFullDates_data();
    void calendarDaysAreHeardAsFullDates();
    void theSelectedDayIsMarkedAndNamed();
    void compareFeaturesEntriesSayWhichProduct();
    void theHelpPageIsCalledByItsTitle();
    void theStatusLineIsHeard();

private:
    // Held by pointer because it has to live for one test run, whereas the test object lives for
    // the whole executable.
    std::unique_ptr<ProgramFixture> fixture;
};

// Rows name the form, the control's object name and the text expected from spokenName(). Members
// of a control array are found by an object name with the index in parentheses.
void ScreenReaderNamesTest::eachControlIsNamedByItsOwnCaption_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");

    // The position in this list is the index of the box: "City" is the fourth entry, so it is
    // expected from txtBusiness(3). Reordering the list breaks that tie.
    const QStringList profile{"Name",  "Address 1", "Address 2", "City",
                              "State", "Zip",       "Telephone", "Fax"};
    for (int i = 0; i < profile.size(); ++i)
        QTest::addRow("profile %s", qPrintable(profile[i]))
            << "frmSetup" << QStringLiteral("txtBusiness(%1)").arg(i) << profile[i];

    QTest::newRow("customer name") << "frmShell"
                                   << "txtName"
                                   << "Name";
    QTest::newRow("customer street") << "frmShell"
                                     << "txtStreet"
                                     << "Street";
    QTest::newRow("customer city") << "frmShell"
                                   << "txtCity"
                                   << "City";
    QTest::newRow("customer state") << "frmShell"
                                    << "txtST"
                                    << "State";
    QTest::newRow("customer zip") << "frmShell"
                                  << "txtZip"
                                  << "Zip code";
    QTest::newRow("customer telephone") << "frmShell"
                                        << "txtTel"
                                        << "Telephone Number";

    QTest::newRow("body") << "frmCreateProposal"
                          << "txtBody"
                          << "Proposal text";
    QTest::newRow("amount") << "frmCreateProposal"
                            << "txtAmount"
                            << "Proposed Amount";
    // For the two combo boxes the expected text is that of the tied label, not the entry currently
    // chosen, because spokenName() takes the label's way for them.
    QTest::newRow("days") << "frmCreateProposal"
                          << "cboDays"
                          << "Enter Effective for";
    QTest::newRow("number of payments") << "frmCreateProposal"
                                        << "cboPayments"
                                        << "Number of Payments";
    QTest::newRow("calendar") << "frmCreateProposal"
                              << "Calendar1"
                              << "Payment date calendar";
    QTest::newRow("equal amounts") << "frmCreateProposal"
                                   << "ckAllEqual"
                                   << "Equal Payment Amounts";
    QTest::newRow("down payment plan") << "frmCreateProposal"
                                       << "optDown"
                                       << "Down Payment and Final Payment";
    // Object names count from zero and spoken names from one: i = 2 pairs txtPayment(2) with
    // "Payment 3 amount".
    for (int i = 0; i < 8; ++i) {
        QTest::addRow("payment %d amount", i + 1)
            << "frmCreateProposal" << QStringLiteral("txtPayment(%1)").arg(i)
            << QStringLiteral("Payment %1 amount").arg(i + 1);
        // No date has been picked at this point, so the name ends after "date". A picked date is
        // added behind a comma, which aPickedDateIsHeardWithItsPayment() covers.
        QTest::addRow("payment %d date", i + 1)
            << "frmCreateProposal" << QStringLiteral("lblPaymentDate(%1)").arg(i)
            << QStringLiteral("Payment %1 date").arg(i + 1);
    }
    // Index 8 comes after the eight payment labels 0 to 7. It is their heading, so it keeps its
    // plain caption and is not called "Payment 9 date".
    QTest::newRow("date heading") << "frmCreateProposal"
                                  << "lblPaymentDate(8)"
                                  << "Date";
    QTest::newRow("proposal menu button") << "frmCreateProposal"
                                          << "cmdMenu"
                                          << "Menu";

    // Frames by their own titles, never the frame around them; the outline around the
    // customer, the customer's lines and the logos by what they are.
    QTest::newRow("customer frame") << "frmShell"
                                    << "fraCustomer"
                                    << "Account Information";
    QTest::newRow("terms frame") << "frmCreateProposal"
                                 << "fraStart"
                                 << "Proposal Creation";
    QTest::newRow("payment frame") << "frmCreateProposal"
                                   << "fraPayments"
                                   << "Payment Schedule";
    QTest::newRow("plan frame") << "frmCreateProposal"
                                << "fraOptions"
                                << "Plan";
    QTest::newRow("dates frame") << "frmCreateProposal"
                                 << "fraPaymentSchedule"
                                 << "Dates - Amounts";
    QTest::newRow("customer outline") << "frmCreateProposal"
                                      << "Shape1(0)"
                                      << "Customer";
    QTest::newRow("customer name line") << "frmCreateProposal"
                                        << "lblCustomerInfo(0)"
                                        << "Customer name";
    QTest::newRow("customer telephone line") << "frmCreateProposal"
                                             << "lblCustomerInfo(3)"
                                             << "Customer telephone";
    // QCalendarWidget makes these two buttons itself, so they are looked up by the object names
    // that Qt gives them.
    QTest::newRow("previous month") << "frmCreateProposal"
                                    << "qt_calendar_prevmonth"
                                    << "Previous month";
    QTest::newRow("next month") << "frmCreateProposal"
                                << "qt_calendar_nextmonth"
                                << "Next month";
    QTest::newRow("splash logo") << "frmSplash"
                                 << "Image1"
                                 << "Larkspan logo";
    QTest::newRow("main menu logo") << "frmStartup"
                                    << "imgLogo(0)"
                                    << "Larkspan logo";
    // This logo also reacts to a click, so its name has to say what the click does; the other logo
    // rows expect the plain name.
    QTest::newRow("profile logo") << "frmSetup"
                                  << "Image1"
                                  << "Larkspan logo, click to save";
    QTest::newRow("proposal logo") << "frmCreateProposal"
                                   << "imgLogo(1)"
                                   << "Larkspan logo";
}

void ScreenReaderNamesTest::eachControlIsNamedByItsOwnCaption() {
    QFETCH(QString, form);
    QFETCH(QString, control);
    QFETCH(QString, name);

    if (form == QStringLiteral("frmCreateProposal")) {
        // The payment stage as the user meets it: its date labels are emptied on the way in.
        QVERIFY(openPaymentStage(QStringLiteral("1000")));
    }
    // window() loads a form that is not loaded yet, so the other forms need no steps beforehand.
    // findChild() searches at every depth, which reaches controls nested inside frames.
    QWidget* widget = formNamed(form)->window().findChild<QWidget*>(control);
    // A misspelt object name stops here with that name in the message, before spokenName() would
    // be handed a null widget.
    QVERIFY2(widget, qPrintable(control));
    QCOMPARE(spokenName(widget), name);
}

// Qt falls back to the title of an enclosing group box when an input has no label or name of its
// own. An input heard by such a title therefore counts as unnamed, just like one with an empty
// name.
void ScreenReaderNamesTest::noInputIsNamedAfterItsFrameOrLeftUnnamed() {
    for (Form* form : allForms) {
        QStringList frameTitles;
        for (const QGroupBox* frame : form->window().findChildren<QGroupBox*>())
            frameTitles << frame->title();
        for (QWidget* widget : form->window().findChildren<QWidget*>()) {
            if (!isInput(widget))
                continue;
            const QString name = spokenName(widget);
            // One test function checks many widgets, so the message has to carry the form, the
            // object name and what was heard for a failure to be traced.
            const QString where = form->name() + QStringLiteral(".") + widget->objectName() +
                                  QStringLiteral(": ") + name;
            QVERIFY2(!name.trimmed().isEmpty(), qPrintable(where));
            QVERIFY2(!frameTitles.contains(name), qPrintable(where));
        }
    }
}

// The text of a row is also the key that the test compares. A text without a branch of its own
// falls into the last one, the payment stage, so a new row needs a new branch too.
void ScreenReaderNamesTest::nothingShownIsNamedAfterAFrameOrLeftUnnamed_data() {
    QTest::addColumn<QString>("where");
    for (const char* where :
         {"splash", "main menu", "profile", "customer entry", "terms stage", "payment stage"})
        QTest::newRow(where) << QString::fromLatin1(where);
}

// Goes through the accessibility tree instead of the widget tree, so items that are not widgets,
// such as calendar cells, are checked along with the controls.
void ScreenReaderNamesTest::nothingShownIsNamedAfterAFrameOrLeftUnnamed() {
    QFETCH(QString, where);

    Form* form = nullptr;
    if (where == QStringLiteral("splash")) {
        QVERIFY(startProgram());
        form = &frmSplash;
    } else if (where == QStringLiteral("main menu")) {
        frmStartup.Show();
        form = &frmStartup;
    } else if (where == QStringLiteral("profile")) {
        frmSetup.Show();
        form = &frmSetup;
    } else if (where == QStringLiteral("customer entry")) {
        QVERIFY(openCustomerEntry());
        form = &frmShell;
    } else if (where == QStringLiteral("terms stage")) {
        QVERIFY(openTermsStage());
        form = &frmCreateProposal;
    } else {
        QVERIFY(openPaymentStage(QStringLiteral("1000")));
        form = &frmCreateProposal;
    }
    // collectShown() skips invisible nodes, so a form that had not come up would leave next to
    // nothing to check.
    QVERIFY(form->IsVisible());
    // Maps a title to its frame. The map keeps one frame per title, so two frames of a form with
    // equal titles would make the check below fail for the one that was replaced.
    QMap<QString, QObject*> frames;
    for (QGroupBox* frame : form->window().findChildren<QGroupBox*>())
        frames.insert(frame->title(), frame);

    QList<QAccessibleInterface*> shown;
    collectShown(accessible(&form->window()), shown);
    // Keeps the loop below from passing for lack of nodes if the tree comes back empty or nearly
    // so.
    QVERIFY(shown.size() > 5);
    // (A status bar without a message says nothing.)
    const QList<QAccessible::Role> containers{QAccessible::Client, QAccessible::MenuBar,
                                              QAccessible::ScrollBar, QAccessible::StatusBar};
    for (QAccessibleInterface* node : shown) {
        const QString name = node->text(QAccessible::Name);
        // Nodes without a QObject behind them have no object name, so the role and the spoken text
        // are what identifies them in the message.
        const QString what =
            QStringLiteral("%1 %2 (role %3): \"%4\"")
                .arg(form->name(), node->object() ? node->object()->objectName() : QString())
                .arg(int(node->role()))
                .arg(name);
        QVERIFY2(!name.trimmed().isEmpty() || containers.contains(node->role()), qPrintable(what));
        // A frame may carry its own title, hence the comparison of objects; any other node heard
        // by that title fails.
        QVERIFY2(!frames.contains(name) || frames.value(name) == node->object(), qPrintable(what));
    }
}

void ScreenReaderNamesTest::aPickedDateIsHeardWithItsPayment() {
    QVERIFY(openPaymentStage(QStringLiteral("1000")));
    // With no payment chosen beforehand, the date goes to the first one. Checking the second label
    // as well shows that the name follows its own label and not the whole array.
    QVERIFY(clickCalendarDate(december(20)));
    QCOMPARE(spokenName(frmCreateProposal.lblPaymentDate[0]),
             QStringLiteral("Payment 1 date, ") + shown(december(20)));
    QCOMPARE(spokenName(frmCreateProposal.lblPaymentDate[1]), QStringLiteral("Payment 2 date"));

    // Clear empties the dates, and the names with them.
    QVERIFY(click(frmCreateProposal.cmdClearSchedule));
    QCOMPARE(spokenName(frmCreateProposal.lblPaymentDate[0]), QStringLiteral("Payment 1 date"));
}

void ScreenReaderNamesTest::theCalendarKeepsItsNameWhenTheFocusIsInIt() {
    QVERIFY(openPaymentStage(QStringLiteral("1000")));
    // The click puts the focus at a known place, from which Shift+Tab takes exactly one step back.
    QVERIFY(click(frmCreateProposal.txtPayment[0]));
    // Back from the first amount box is the calendar, in the form's tab order.
    QVERIFY(pressKey(Qt::Key_Backtab, Qt::ShiftModifier));
    QVERIFY2(hasFocus(frmCreateProposal.Calendar1), qPrintable(focusName()));
    // The name is read from the widget that really has the focus, which may be a part inside the
    // calendar, because that is the one a screen reader announces.
    QCOMPARE(spokenName(QApplication::focusWidget()), QStringLiteral("Payment date calendar"));
}

void ScreenReaderNamesTest::eachWindowIsAnnouncedAsAWindowByItsTitle() {
    // Qt gives a plain top-level widget the role of a filler, which a screen reader skips.
    for (Form* form : allForms) {
        QAccessibleInterface* window = accessible(&form->window());
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name), form->window().windowTitle());
    }
    // The help window is one shared instance that outlasts the test, so it is closed again below
    // and not left open for the tests that follow.
    HelpWindow::instance().showBook(QStringLiteral(":/help/book.txt"), 15, 0);
    QCOMPARE(accessible(&HelpWindow::instance())->role(), QAccessible::Window);
    HelpWindow::instance().close();
}

void ScreenReaderNamesTest::calendarDaysAreHeardAsFullDates_data() {
    QTest::addColumn<QDate>("month");
    QTest::addColumn<QDate>("firstShown");

    // Weeks start on Sunday; a month that starts on one shows a whole week before it.
    QTest::newRow("starts on Tuesday") << QDate(2026, 12, 1) << QDate(2026, 11, 29);
    // Here row 0 holds 25 to 31 October, and the first of the month stands at row 1, column 0.
    QTest::newRow("starts on Sunday") << QDate(2026, 11, 1) << QDate(2026, 10, 25);
    // The opposite extreme: the first is the last day of row 0, at column 6, after six days of
    // July.
    QTest::newRow("starts on Saturday") << QDate(2026, 8, 1) << QDate(2026, 7, 26);
    // February fills rows 1 to 4 exactly, so the last row is wholly March, from the 1st to the
    // 7th.
    QTest::newRow("four weeks exactly") << QDate(2026, 2, 1) << QDate(2026, 1, 25);
    // The year changes inside row 0, between columns 4 and 5, so the year must come from each
    // cell's own date.
    QTest::newRow("into the next year") << QDate(2027, 1, 1) << QDate(2026, 12, 27);
}

void ScreenReaderNamesTest::calendarDaysAreHeardAsFullDates() {
    QFETCH(QDate, month);
    QFETCH(QDate, firstShown);

    QVERIFY(openPaymentStage(QStringLiteral("1000")));
    // Turns the page without selecting a date, so the names are checked independently of the
    // selection.
    frmCreateProposal.Calendar1->setCurrentPage(month.year(), month.month());
    QAccessibleTableInterface* grid = calendarGrid();
    QVERIFY(grid);
    // The table counts days only. The weekday headings are not a row of it but are reached through
    // the cells, so row and column translate straight into a date.
    QCOMPARE(grid->rowCount(), 6);
    QCOMPARE(grid->columnCount(), 7);
    // A fixed locale keeps the expected text the same on a machine set to another language.
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    for (int row = 0; row < 6; ++row) {
        for (int column = 0; column < 7; ++column) {
            // Forty-two days in a row, those of the months around the shown one with them.
            const QDate day = firstShown.addDays(7 * row + column);
            // For December 2026, row 3 and column 0 mean 29 November plus 21 days, so this cell
            // has to say "Sunday, December 20, 2026".
            QAccessibleInterface* cell = grid->cellAt(row, column);
            QVERIFY(cell);
            QCOMPARE(cell->role(), QAccessible::Cell);
            QCOMPARE(cell->text(QAccessible::Name), us.toString(day, "dddd, MMMM d, yyyy"));
            const QList<QAccessibleInterface*> headings =
                cell->tableCellInterface()->columnHeaderCells();
            QCOMPARE(headings.size(), 1);
            QCOMPARE(headings[0]->role(), QAccessible::ColumnHeader);
            // dayOfWeek() and dayName() both count from Monday as 1 to Sunday as 7, so the
            // expected heading follows from the date and needs no list of names.
            QCOMPARE(headings[0]->text(QAccessible::Name), us.dayName(day.dayOfWeek()));
        }
    }
}

void ScreenReaderNamesTest::theSelectedDayIsMarkedAndNamed() {
    QVERIFY(openPaymentStage(QStringLiteral("1000")));
    QVERIFY(clickCalendarDate(december(20)));
    // 20 December 2026 stands at row 3, column 0 of this page, so the cell at (3, 1) checked at
    // the end is the 21st.
    QAccessibleTableInterface* grid = calendarGrid();
    QVERIFY(grid);
    const QList<QAccessibleInterface*> selected = grid->selectedCells();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected[0]->text(QAccessible::Name), QStringLiteral("Sunday, December 20, 2026"));
    // The list of selected cells and the state of a cell are separate answers of the interface,
    // and a screen reader may use either, so both are checked.
    QVERIFY(selected[0]->state().selected);
    QCOMPARE(accessible(frmCreateProposal.Calendar1->findChild<QTableView*>())
                 ->text(QAccessible::Description),
             QStringLiteral("Selected date: Sunday, December 20, 2026"));
    // The day beside it is not.
    QVERIFY(!grid->cellAt(3, 1)->state().selected);
}

void ScreenReaderNamesTest::compareFeaturesEntriesSayWhichProduct() {
    // Loading is enough to build the menus; the form need not be shown for them to be walked.
    frmStartup.Load();
    const QMenu* update =
        frmStartup.window().findChild<QMenuBar*>()->findChild<QMenu*>(QStringLiteral("mnuUpdate"));
    QVERIFY(update);
    // As a screen reader walks the menu.
    QAccessibleInterface* menu = accessible(const_cast<QMenu*>(update));
    QStringList heard;
    for (int i = 0; i < menu->childCount(); ++i)
        heard << menu->child(i)->text(QAccessible::Name);
    // Comparing the whole list fixes the order and number of the entries too. Index 3, used below,
    // is "Compare Coinroost Features" among the children and the matching entry among the menu's
    // actions.
    QCOMPARE(heard, (QStringList{"to Ferntide", "Compare Ferntide Features", "to Coinroost",
                                 "Compare Coinroost Features", "to Dayloom",
                                 "Compare Dayloom Features", "Visit Us"}));
    // The eye still sees the entries as designed.
    QCOMPARE(update->actions().at(3)->text(), QStringLiteral("Compare Features"));
    // An entry with a spoken name of its own still has to behave as an item of this menu, with a
    // way back up to it.
    QCOMPARE(menu->child(3)->role(), QAccessible::MenuItem);
    QCOMPARE(menu->child(3)->parent(), menu);
}

void ScreenReaderNamesTest::theHelpPageIsCalledByItsTitle() {
    HelpWindow& help = HelpWindow::instance();
    help.showBook(QStringLiteral(":/help/book.txt"), 1, 400);
    auto* browser = help.findChild<QTextBrowser*>();
    QVERIFY(browser);
    // The browser takes the title of the page it shows as its name, so a page has to be opened
    // before it is asked.
    QCOMPARE(accessible(browser)->text(QAccessible::Name), QStringLiteral("Creating a proposal"));
    help.close();
}

void ScreenReaderNamesTest::theStatusLineIsHeard() {
    frmStartup.Show();
    frmStartup.ShowStatus(QStringLiteral("The proposal is kept as number 7."));
    // The status bar's name is the message itself. Without a message it has none, which is why the
    // sweep over shown nodes lets that role go unnamed.
    auto* line = frmStartup.window().findChild<QWidget*>(QStringLiteral("statusBar"));
    QVERIFY(line);
    QCOMPARE(accessible(line)->role(), QAccessible::StatusBar);
    QCOMPARE(accessible(line)->text(QAccessible::Name),
             QStringLiteral("The proposal is kept as number 7."));
}

// The class with Q_OBJECT is declared in this source file, so the generated moc code has to be
// included after it, at the very end.
LARKSPAN_TEST_MAIN(ScreenReaderNamesTest)
#include "tst_screen_reader_names.moc"
