#pragma once

// What a user does to get through customer entry and the proposal form: clicks and
// keys on the real controls, nothing set from code.

#include <QDate>
#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

// Keys typed one by one into whatever has the focus: "\n" is Enter, "\b" Backspace.
void typeKeys(const QString& keys);
// A key pressed where the focus is and released where the focus is then.
void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void pressTab();
void click(QWidget* control);
// The control that has the focus, or its container (an editable combo box).
bool hasFocus(const QWidget* control);
QString focusName();

// The main menu shown, then its Goto button: customer entry, cleared and active.
void openCustomerEntry();
// Customer entry's Continue: the proposal form shown and active.
void continueToProposal();
// Both steps above: the proposal form in its terms stage.
void openTermsStage();
// A click into the amount box, the keys typed, and Tab to leave it.
void enterAmount(const QString& keys);
// The terms stage with `amount` entered, then Continue: the payment stage.
void openPaymentStage(const QString& amount);

// Picks a number of payments from the drop-down list.
void chooseNumberOfPayments(int count);
// Shows the date's month on the calendar and clicks the date.
void clickCalendarDate(const QDate& date);
// A click into payment box `index` and the keys typed; the box keeps the focus.
void typeInPaymentBox(int index, const QString& keys);

QStringList dateCaptions();          // date labels 0 to 7
QStringList paymentTexts(int count); // boxes 0 to count - 1
QList<int> visiblePaymentBoxes();    // indexes of the boxes shown
QString selectedPlan();              // "down", "inFull", "multiple" or ""

// A date of December 2026 (today is the 15th) or of January 2027, as a label shows it.
QDate december(int day);
QDate january(int day);
QString shown(const QDate& date);
