/*
 * Drives the program's forms with QTest mouse and key events and reads the results back from the
 * same controls. Large steps are built from small ones: openPaymentStage runs openTermsStage,
 * enterAmount and a click on Continue, and gives false at the first check that fails. The steps
 * share the global form objects and the application's focus, so they must run in the order in
 * which the screens follow each other. The readers at the end, such as dateCaptions and
 * selectedPlan, record no failure and leave the comparison to the test.
 */
#include "ProposalSteps.h"

#include "FormWindow.h"
#include "Label.h"
#include "MonthCalendar.h"
#include "OptionButton.h"
#include "TestSupport.h"
#include "TextBox.h"
#include "app/frmStartup.h"
#include "proposal/frmCreateProposal.h"
#include "proposal/frmShell.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTableView>

bool pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QWidget* target = QApplication::focusWidget();
    // Qt reports no focus widget while no window of the program is active, so a form has to be
    // activated before keys are sent.
    STEP_VERIFY(target, "nothing has the focus");
    QTest::keyPress(target, key, modifiers);
    // The key comes up where the focus is by then, as with a real keyboard.
    if (QWidget* releasedOn = QApplication::focusWidget())
        QTest::keyRelease(releasedOn, key, modifiers);
    return true;
}

bool typeKeys(const QString& keys) {
    for (QChar key : keys) {
        // Looked up again for each key, since a key can move the focus or hide the form part way
        // through the string.
        QWidget* target = QApplication::focusWidget();
        STEP_VERIFY(target, "nothing has the focus");
        if (key == u'\n') {
            STEP(pressKey(Qt::Key_Return));
        } else if (key == u'\b') {
            STEP(pressKey(Qt::Key_Backspace));
        } else {
            // toLatin1 gives 0 for a character outside Latin-1, so `keys` has to stay within it.
            QTest::keyPress(target, key.toLatin1());
            if (QWidget* releasedOn = QApplication::focusWidget())
                QTest::keyRelease(releasedOn, key.toLatin1());
        }
    }
    return true;
}

bool pressTab() {
    return pressKey(Qt::Key_Tab);
}

bool click(QWidget* control) {
    // isVisible is false for a child of a hidden frame too, so a control of the other stage fails
    // here by name.
    STEP_VERIFY(control->isVisible(), qPrintable(control->objectName() + " is not visible"));
    QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
    return true;
}

bool hasFocus(const QWidget* control) {
    const QWidget* focused = QApplication::focusWidget();
    return focused && (focused == control || control->isAncestorOf(focused));
}

QString focusName() {
    const QWidget* focused = QApplication::focusWidget();
    return focused ? focused->objectName() : QStringLiteral("(none)");
}

bool openCustomerEntry() {
    frmStartup.Show();
    activate(&frmStartup.window());
    STEP(click(frmStartup.cmdGosub));
    STEP_VERIFY(frmShell.IsVisible(), "");
    activate(&frmShell.window());
    return true;
}

bool continueToProposal() {
    STEP(click(frmShell.cmdSchedule));
    STEP_VERIFY(frmCreateProposal.IsVisible(), "");
    activate(&frmCreateProposal.window());
    return true;
}

bool openTermsStage() {
    return openCustomerEntry() && continueToProposal();
}

bool enterAmount(const QString& keys) {
    STEP(click(frmCreateProposal.txtAmount));
    STEP_VERIFY(hasFocus(frmCreateProposal.txtAmount), qPrintable(focusName()));
    STEP(typeKeys(keys));
    return pressTab();
}

bool openPaymentStage(const QString& amount) {
    STEP(openTermsStage());
    STEP(enterAmount(amount));
    STEP(click(frmCreateProposal.cmdContinue));
    // Continue may keep the terms stage up, as it does for a body too long for the page, so the
    // change of stage is checked.
    STEP_VERIFY(frmCreateProposal.fraPayments->isVisible(), "");
    return true;
}

bool chooseNumberOfPayments(int count) {
    QComboBox* list = frmCreateProposal.cboPayments;
    STEP(click(list));
    QAbstractItemView* view = list->view();
    STEP_VERIFY(QTest::qWaitFor([view] { return view->isVisible(); }), "the list opens");
    // Rows count from 0: for 3 payments this is row 2, reached with Home and two Downs.
    const QModelIndex item = view->model()->index(count - 1, 0);
    QTest::keyClick(view, Qt::Key_Home);
    for (int row = 0; row < item.row(); ++row)
        QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Return);
    STEP_VERIFY(QTest::qWaitFor([view] { return !view->isVisible(); }), "the list closes");
    STEP_COMPARE(list->currentText(), QString::number(count));
    return true;
}

namespace {
// The cell of the shown month that holds `date`: days below 15 are searched from the
// top (the leading days of the month before are all above 21), the others from the
// bottom (the trailing days of the month after are all below 15).
QModelIndex cellOf(QTableView* view, const QDate& date) {
    const QAbstractItemModel* model = view->model();
    const QString day = QString::number(date.day());
    const int rows = model->rowCount();
    // Row 0 holds the day names and is left out both ways: with 7 rows the search runs from 1 to 6
    // or from 6 to 1.
    for (int step = 0; step < rows - 1; ++step) {
        const int row = date.day() < 15 ? 1 + step : rows - 1 - step;
        for (int column = 0; column < model->columnCount(); ++column)
            if (model->index(row, column).data().toString() == day)
                return model->index(row, column);
    }
    return {};
}
} // namespace

bool clickCalendarDate(const QDate& date) {
    MonthCalendar* calendar = frmCreateProposal.Calendar1;
    // The page has to be turned first, as cellOf matches the day number alone within the month
    // shown.
    calendar->setCurrentPage(date.year(), date.month());
    auto* view = calendar->findChild<QTableView*>();
    STEP_VERIFY(view, "");
    const QModelIndex cell = cellOf(view, date);
    STEP_VERIFY(cell.isValid(), "");
    // visualRect is in viewport coordinates, and a table takes its clicks there.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
    // The calendar takes the date even where the form then refuses it, so this proves only that
    // the click landed.
    STEP_COMPARE(calendar->Value(), date);
    return true;
}

bool typeInPaymentBox(int index, const QString& keys) {
    TextBox* box = frmCreateProposal.txtPayment[index];
    STEP(click(box));
    STEP_VERIFY(hasFocus(box), qPrintable(focusName()));
    STEP(pressKey(Qt::Key_A, Qt::ControlModifier)); // typing replaces what is there
    return typeKeys(keys);
}

QStringList dateCaptions() {
    QStringList captions;
    // Labels 8 and 9 are the column headings.
    for (int i = 0; i < 8; ++i)
        captions << frmCreateProposal.lblPaymentDate[i]->Caption();
    return captions;
}

QStringList paymentTexts(int count) {
    QStringList texts;
    for (int i = 0; i < count; ++i)
        texts << frmCreateProposal.txtPayment[i]->text();
    return texts;
}

QList<int> visiblePaymentBoxes() {
    QList<int> shownBoxes;
    for (int i = 0; i < 8; ++i)
        if (frmCreateProposal.txtPayment[i]->isVisible())
            shownBoxes << i;
    return shownBoxes;
}

QString selectedPlan() {
    QStringList plans;
    // All three are read, so two plans selected at once would give "down+inFull" and fail the
    // comparison.
    if (frmCreateProposal.optDown->Value())
        plans << QStringLiteral("down");
    if (frmCreateProposal.optInFull->Value())
        plans << QStringLiteral("inFull");
    if (frmCreateProposal.optPayments->Value())
        plans << QStringLiteral("multiple");
    return plans.join(u'+');
}

QDate december(int day) {
    return QDate(2026, 12, day);
}

QDate january(int day) {
    return QDate(2027, 1, day);
}

QString shown(const QDate& date) {
    return QStringLiteral("%1/%2/%3").arg(date.month()).arg(date.day()).arg(date.year());
}
