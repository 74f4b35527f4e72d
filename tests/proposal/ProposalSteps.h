#pragma once

// What a user does to get through customer entry and the proposal form: clicks and
// keys on the real controls, nothing set from code. Each step records a failed check
// and gives false, so that a test stops there: QVERIFY(openPaymentStage("1000")).

#include <QDate>
#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>

// A check inside a step: on failure the step gives false.
#define STEP_VERIFY(condition, description)                                                        \
    do {                                                                                           \
        if (!QTest::qVerify(static_cast<bool>(condition), #condition, description, __FILE__,       \
                            __LINE__))                                                             \
            return false;                                                                          \
    } while (false)
#define STEP_COMPARE(actual, expected)                                                             \
    do {                                                                                           \
        if (!QTest::qCompare(actual, expected, #actual, #expected, __FILE__, __LINE__))            \
            return false;                                                                          \
    } while (false)
// A step run inside another step.
#define STEP(call)                                                                                 \
    do {                                                                                           \
        if (!(call))                                                                               \
            return false;                                                                          \
    } while (false)

class QWidget;

// Keys typed one by one into whatever has the focus: "\n" is Enter, "\b" Backspace.
[[nodiscard]] bool typeKeys(const QString& keys);
// A key pressed where the focus is and released where the focus is then.
[[nodiscard]] bool pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
[[nodiscard]] bool pressTab();
[[nodiscard]] bool click(QWidget* control);
// The control that has the focus, or its container (an editable combo box).
bool hasFocus(const QWidget* control);
QString focusName();

// The main menu shown, then its Goto button: customer entry, cleared and active.
[[nodiscard]] bool openCustomerEntry();
// Customer entry's Continue: the proposal form shown and active.
[[nodiscard]] bool continueToProposal();
// Both steps above: the proposal form in its terms stage.
[[nodiscard]] bool openTermsStage();
// A click into the amount box, the keys typed, and Tab to leave it.
[[nodiscard]] bool enterAmount(const QString& keys);
// The terms stage with `amount` entered, then Continue: the payment stage.
[[nodiscard]] bool openPaymentStage(const QString& amount);

// Picks a number of payments from the drop-down list.
[[nodiscard]] bool chooseNumberOfPayments(int count);
// Shows the date's month on the calendar and clicks the date.
[[nodiscard]] bool clickCalendarDate(const QDate& date);
// A click into payment box `index` and the keys typed; the box keeps the focus.
[[nodiscard]] bool typeInPaymentBox(int index, const QString& keys);

QStringList dateCaptions();          // date labels 0 to 7
QStringList paymentTexts(int count); // boxes 0 to count - 1
QList<int> visiblePaymentBoxes();    // indexes of the boxes shown
QString selectedPlan();              // "down", "inFull", "multiple" or ""

// A date of December 2026 (today is the 15th) or of January 2027, as a label shows it.
QDate december(int day);
QDate january(int day);
QString shown(const QDate& date);
