/*
 * Checks the payment stage of the proposal form: the plan, the number of payments, the dates
 * picked on the calendar, the amounts in up to eight boxes, and Continue. Tests reach the stage
 * through openPaymentStage, then pick dates and type amounts; the form formats and checks an
 * amount as its box is left, so the order of typing and tabbing decides what is tested. Results
 * are read from the labels and boxes, NextPaymentSlot, the focus, and the beeps, messages and
 * printer dialogs that the fixture's desktop records. Today is 15 December 2026 throughout, and
 * the expected dates build on that.
 */
#include "BookInUse.h"
#include "Label.h"
#include "MonthCalendar.h"
#include "OptionButton.h"
#include "ProposalBook.h"
#include "ProposalSteps.h"
#include "TestSupport.h"
#include "TextBox.h"
#include "app/frmStartup.h"
#include "proposal/frmCreateProposal.h"
#include "proposal/frmShell.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTableView>
#include <QWheelEvent>
#include <memory>

namespace {

// A reference and not a second form: these tests and the steps in ProposalSteps work on the same
// global object.
FrmCreateProposal& form = frmCreateProposal;

// The form adds the proposed amount to this text, so a comparison appends it, as in MismatchText +
// "$1,000.00".
const QString MismatchText =
    QStringLiteral("Your Payments do not match your \r\nProposed Amount of ");

// Types each amount into its box and leaves it with Tab, from box 0 on.
bool typeAmounts(const QStringList& amounts) {
    // The Tab after each amount makes the form read it. For {"500", "400"}, leaving box 0 only
    // formats it, and leaving box 1, the last, compares the sum with the proposed amount.
    for (int i = 0; i < amounts.size(); ++i) {
        STEP(typeInPaymentBox(i, amounts[i]));
        STEP(pressTab());
    }
    return true;
}

// Dates for `count` payments from the 16th of December on, one a day.
bool pickDates(int count) {
    // The dates rise by a day, so none is refused as earlier than the one before. Eight payments
    // end on the 23rd, still in the same month.
    for (int i = 0; i < count; ++i)
        STEP(clickCalendarDate(december(16 + i)));
    return true;
}

// The label texts that pickDates(count) is expected to leave behind.
QStringList shownDates(int count, int from = 16) {
    QStringList dates;
    for (int i = 0; i < count; ++i)
        dates << shown(december(from + i));
    return dates;
}

// Also used to fill up a list of dates to the eight labels that dateCaptions returns.
QStringList emptyTexts(int count) {
    return QStringList(count, QString());
}

} // namespace

class PaymentScheduleTest : public QObject {
    Q_OBJECT
private slots:
    void init() { fixture = std::make_unique<ProgramFixture>(); }
    void cleanup() { fixture.reset(); }

    void planAndNumberChangesResetTheSchedule_data();
    void planAndNumberChangesResetTheSchedule();
    void calendarAcceptsTodayAndLaterInOrder();
    void calendarRefusesYesterdayWithAMessage();
    void calendarBeepsAtADateBeforeAPickedOne();
    void calendarIgnoresClicksAfterTheLastDate();
    void lastDateMovesTheFocus_data();
    void lastDateMovesTheFocus();
    void calendarTakesEnterOnADate();
    void equalSplitWritesTheBoxes_data();
    void equalSplitWritesTheBoxes();
    void uncheckingTheSplitEmptiesTheBoxes();
    void amountsMustMatchTheProposedAmount_data();
    void amountsMustMatchTheProposedAmount();
    void boxLeftTwiceCountsOnce_data();
    void boxLeftTwiceCountsOnce();
    void inFullPlanPassesWithItsOwnBox();
    void continueKeepsTheBooksRules();
    void paymentBoxesTakeOnlyAmountKeys_data();
    void paymentBoxesTakeOnlyAmountKeys();
    void amountLeftUnreadableKeepsItsBox();
    void continueChecksThePlan_data();
    void continueChecksThePlan();
    void emptyBoxBeepsAndIsNotChecked();
    void wheelOverTheNumberNeedsTheFocus();
    void tabLandsOnTheSelectedPlan();
    void secondEntryStartsFromTheDownPaymentPlan_data();
    void secondEntryStartsFromTheDownPaymentPlan();

private:
    std::unique_ptr<ProgramFixture> fixture;
};

void PaymentScheduleTest::planAndNumberChangesResetTheSchedule_data() {
    QTest::addColumn<QString>(
        "start"); // "down": both dates and amounts; "five": 5 dates, 2 amounts; "inFull"
    QTest::addColumn<QString>("action"); // a plan button, "count N" or "clear"
    QTest::addColumn<QString>("plan");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("amounts"); // boxes 0 to count - 1
    QTest::addColumn<QStringList>("dates");   // labels 0 to 7

    const QStringList none = emptyTexts(8);
    // Blanks the first `cleared` labels and leaves the rest. A change of number clears one label
    // more than the new number: going from five to 3 clears labels 0 to 3, and label 4 keeps
    // 12/20/2026.
    const auto keep = [](const QStringList& dates, int cleared) {
        QStringList left = dates;
        for (int i = 0; i < cleared; ++i)
            left[i].clear();
        return left;
    };
    // Labels 0 to 4 hold 12/16 to 12/20, and the last three are blank.
    const QStringList fiveDates = shownDates(5) + emptyTexts(3);

    // The plan in full writes the whole proposed amount into its only box, already formatted.
    QTest::newRow("down, in full") << "down"
                                   << "optInFull"
                                   << "inFull" << 1 << QStringList{"$1,000.00"} << none;
    // Choosing multiple payments keeps the number at 2, yet the schedule still starts over.
    QTest::newRow("down, multiple") << "down"
                                    << "optPayments"
                                    << "multiple" << 2 << emptyTexts(2) << none;
    QTest::newRow("down, count 5") << "down"
                                   << "count 5"
                                   << "multiple" << 5 << emptyTexts(5) << none;
    // A number of 1 leaves the down payment plan selected, whereas 5 in the row above moves on to
    // multiple payments.
    QTest::newRow("down, count 1 keeps the plan") << "down"
                                                  << "count 1"
                                                  << "down" << 1 << emptyTexts(1) << none;
    QTest::newRow("down, clear") << "down"
                                 << "clear"
                                 << "down" << 2 << emptyTexts(2) << none;
    QTest::newRow("five, down") << "five"
                                << "optDown"
                                << "down" << 2 << emptyTexts(2) << keep(fiveDates, 3);
    QTest::newRow("five, in full")
        << "five"
        << "optInFull"
        << "inFull" << 1 << QStringList{"$1,000.00"} << keep(fiveDates, 2);
    QTest::newRow("five, count 2") << "five"
                                   << "count 2"
                                   << "multiple" << 2 << emptyTexts(2) << keep(fiveDates, 3);
    QTest::newRow("five, count 3") << "five"
                                   << "count 3"
                                   << "multiple" << 3 << emptyTexts(3) << keep(fiveDates, 4);
    // Going up to 8 clears all the labels, so none of the five dates carries over into the longer
    // schedule.
    QTest::newRow("five, count 8") << "five"
                                   << "count 8"
                                   << "multiple" << 8 << emptyTexts(8) << none;
    QTest::newRow("five, clear") << "five"
                                 << "clear"
                                 << "multiple" << 5 << emptyTexts(5) << none;
    // 2 keeps the plan in full together with its amount, and the second box appears empty. 3 in
    // the next row switches to multiple payments and empties every box.
    QTest::newRow("in full, count 2 keeps the plan")
        << "inFull"
        << "count 2"
        << "inFull" << 2 << QStringList{"$1,000.00", ""} << none;
    QTest::newRow("in full, count 3") << "inFull"
                                      << "count 3"
                                      << "multiple" << 3 << emptyTexts(3) << none;
    QTest::newRow("in full, down") << "inFull"
                                   << "optDown"
                                   << "down" << 2 << emptyTexts(2) << none;
}

void PaymentScheduleTest::planAndNumberChangesResetTheSchedule() {
    QFETCH(QString, start);
    QFETCH(QString, action);
    QFETCH(QString, plan);
    QFETCH(int, count);
    QFETCH(QStringList, amounts);
    QFETCH(QStringList, dates);

    QVERIFY(openPaymentStage(QStringLiteral("1000")));
    // The amounts of the down start add up to 1000 and pass the check. Those of the five start
    // stop at box 1, before the last box, so no sum is compared. Either way no message has been
    // given before the action.
    if (start == "down") {
        QVERIFY(pickDates(2));
        QVERIFY(typeAmounts({"100", "900"}));
    } else if (start == "five") {
        QVERIFY(chooseNumberOfPayments(5));
        QVERIFY(pickDates(5));
        QVERIFY(typeAmounts({"100", "200"}));
    } else {
        QVERIFY(click(form.optInFull));
        QVERIFY(pickDates(1));
    }
    // The calendar must have left today's date, or finding it back on the 15th at the end would
    // prove nothing.
    QVERIFY(form.Calendar1->Value() != december(15));

    // An action that names no button is "count N": mid(6) drops the six characters "count " and
    // leaves the number.
    if (action == "optDown")
        QVERIFY(click(form.optDown));
    else if (action == "optInFull")
        QVERIFY(click(form.optInFull));
    else if (action == "optPayments")
        QVERIFY(click(form.optPayments));
    else if (action == "clear")
        QVERIFY(click(form.cmdClearSchedule));
    else
        QVERIFY(chooseNumberOfPayments(action.mid(6).toInt()));

    QCOMPARE(selectedPlan(), plan);
    QCOMPARE(form.cboPayments->currentText(), QString::number(count));
    QList<int> boxes;
    for (int i = 0; i < count; ++i)
        boxes << i;
    QCOMPARE(visiblePaymentBoxes(), boxes);
    QCOMPARE(paymentTexts(count), amounts);
    QCOMPARE(dateCaptions(), dates);
    // The headings sit in the same label array as the dates, and the clearing must not reach them.
    QCOMPARE(form.lblPaymentDate[8]->Caption(), QStringLiteral("Date"));
    QCOMPARE(form.lblPaymentDate[9]->Caption(), QStringLiteral("Amount"));
    // Slots count from 1, so 1 means that the next date goes into label 0.
    QCOMPARE(int(form.NextPaymentSlot), 1);
    // The reset moves the calendar back to today as well, which spares the user from paging back
    // from a later month.
    QCOMPARE(form.Calendar1->Value(), december(15));
    QVERIFY(form.fraPaymentSchedule->isVisible());
    QCOMPARE(fixture->desktop.messages.size(), 0);
}

void PaymentScheduleTest::calendarAcceptsTodayAndLaterInOrder() {
    QVERIFY(openPaymentStage(QStringLiteral("1000")));
    QVERIFY(chooseNumberOfPayments(4));
    QVERIFY(clickCalendarDate(december(15)));
    QVERIFY(clickCalendarDate(january(10)));
    QVERIFY(clickCalendarDate(january(10))); // the same date again
    QCOMPARE(dateCaptions(),
             (QStringList{"12/15/2026", "1/10/2027", "1/10/2027", "", "", "", "", ""}));
    // Three dates are in, so the next click would fill slot 4, which is label 3.
    QCOMPARE(int(form.NextPaymentSlot), 4);
    QCOMPARE(fixture->desktop.beeps, 0);
    QCOMPARE(fixture->desktop.messages.size(), 0);
}

void PaymentScheduleTest::calendarRefusesYesterdayWithAMessage() {
    QVERIFY(openPaymentStage(QStringLiteral("1000")));
    // The 14th is one day before today. It gets a message box, unlike a date that is merely out of
    // order, which only beeps.
    QVERIFY(clickCalendarDate(december(14)));
    QCOMPARE(fixture->desktop.messages.size(), 1);
    QCOMPARE(fixture->desktop.messages[0].text,
             QStringLiteral("Your Calendar Selection is Invalid"));
    QCOMPARE(fixture->desktop.messages[0].title, QStringLiteral("Larkspan"));
    QCOMPARE(dateCaptions(), emptyTexts(8));
    // A refused date uses up no slot, so the first good date still goes into label 0.
    QCOMPARE(int(form.NextPaymentSlot), 1);

    // Also once every date is picked: the past is refused before anything else.
    QVERIFY(pickDates(2));
    // The schedule is full by now, and a click on a later day would be ignored; a past day still
    // brings the message.
    QVERIFY(clickCalendarDate(QDate(2025, 6, 1)));
    QCOMPARE(fixture->desktop.messages.size(), 2);
    QCOMPARE(dateCaptions(), shownDates(2) + emptyTexts(6));
}

void PaymentScheduleTest::calendarBeepsAtADateBeforeAPickedOne() {
    QVERIFY(openPaymentStage(QStringLiteral("1000")));
    QVERIFY(chooseNumberOfPayments(4));
    for (int day : {10, 15, 20})
        QVERIFY(clickCalendarDate(january(day)));
    const QStringList picked{"1/10/2027", "1/15/2027", "1/20/2027", "", "", "", "", ""};
    QCOMPARE(dateCaptions(), picked);

    // The 12th lies after the first date but before the 15th and the 20th, so it is out of order:
    // one beep, no message and no slot used.
    QVERIFY(clickCalendarDate(january(12)));
    QCOMPARE(fixture->desktop.beeps, 1);
    QCOMPARE(fixture->desktop.messages.size(), 0);
    QCOMPARE(dateCaptions(), picked);
    QCOMPARE(int(form.NextPaymentSlot), 4);

    // The same day as the last picked date is in order and fills the fourth label without a second
    // beep.
    QVERIFY(clickCalendarDate(january(20)));
    QCOMPARE(fixture->desktop.beeps, 1);
    QCOMPARE(form.lblPaymentDate[3]->Caption(), QStringLiteral("1/20/2027"));
    // 5 is one past the four payments, the value that marks a full schedule here.
    QCOMPARE(int(form.NextPaymentSlot), 5);
}

void PaymentScheduleTest::calendarIgnoresClicksAfterTheLastDate() {
    QVERIFY(openPaymentStage(QStringLiteral("1000")));
    QVERIFY(typeInPaymentBox(0, QStringLiteral("400"))); // Continue gets the focus at the last date
    QVERIFY(pickDates(2));
    QVERIFY2(hasFocus(form.cmdContinue), qPrintable(focusName()));
    // Filling the schedule may have beeped already, so later beeps are compared with this count
    // and not with zero.
    const int beeps = fixture->desktop.beeps;
    QVERIFY(clickCalendarDate(january(30)));
    // In a schedule with room left, this date would beep for being earlier than the 17th. Once it
    // is full, the click is dropped before the order is looked at.
    QVERIFY(clickCalendarDate(december(16))); // equal to the first, earlier than the second
    QCOMPARE(dateCaptions(), shownDates(2) + emptyTexts(6));
    QCOMPARE(int(form.NextPaymentSlot), 3);
    QCOMPARE(fixture->desktop.beeps, beeps);
    QCOMPARE(fixture->desktop.messages.size(), 0);
}

void PaymentScheduleTest::lastDateMovesTheFocus_data() {
    QTest::addColumn<QString>("plan");
    // An empty text means that the test types nothing; it does not mean that box 0 is blank, since
    // the plan in full fills it by itself.
    QTest::addColumn<QString>("firstAmount"); // typed in box 0 before the dates
    QTest::addColumn<QString>("focus");
    QTest::newRow("down, box 0 empty") << "down"
                                       << ""
                                       << "txtPayment(0)";
    QTest::newRow("down, box 0 filled") << "down"
                                        << "300"
                                        << "cmdContinue";
    QTest::newRow("three, box 0 empty") << "three"
                                        << ""
                                        << "txtPayment(0)";
    QTest::newRow("in full: box 0 holds the amount") << "inFull"
                                                     << ""
                                                     << "cmdContinue";
}

void PaymentScheduleTest::lastDateMovesTheFocus() {
    QFETCH(QString, plan);
    QFETCH(QString, firstAmount);
    QFETCH(QString, focus);
    QVERIFY(openPaymentStage(QStringLiteral("1000")));
    // The stage opens with the down payment plan and its two payments, so that plan needs no
    // further click.
    int count = 2;
    if (plan == "three") {
        QVERIFY(chooseNumberOfPayments(3));
        count = 3;
    } else if (plan == "inFull") {
        QVERIFY(click(form.optInFull));
        count = 1;
    }
    if (!firstAmount.isEmpty())
        QVERIFY(typeInPaymentBox(0, firstAmount));
    // One date short of the full number; the last one is clicked on its own so that its effect on
    // the focus can be seen.
    QVERIFY(pickDates(count - 1));
    // Neither possible target has the focus yet, so whichever has it afterwards got it from the
    // last date.
    QVERIFY(!hasFocus(form.txtPayment[0]) && !hasFocus(form.cmdContinue));
    // For three payments this is the 18th, the day after the two already picked.
    QVERIFY(clickCalendarDate(december(16 + count - 1)));
    QCOMPARE(focusName(), focus);
}

void PaymentScheduleTest::calendarTakesEnterOnADate() {
    QVERIFY(openPaymentStage(QStringLiteral("1000")));
    // The table inside the calendar takes the keys, and pressKey sends them to the focused widget,
    // so the focus is put on the table itself.
    auto* view = form.Calendar1->findChild<QTableView*>();
    QVERIFY(view);
    view->setFocus(Qt::TabFocusReason);
    QVERIFY(pressKey(Qt::Key_Right)); // from today to the 16th
    QVERIFY(pressKey(Qt::Key_Return));
    QCOMPARE(form.lblPaymentDate[0]->Caption(), QStringLiteral("12/16/2026"));
    // The table has one week to a row, so Down goes from the 16th to the 23rd. Space then picks
    // the date just as Enter did.
    QVERIFY(pressKey(Qt::Key_Down)); // a week later
    QVERIFY(pressKey(Qt::Key_Space));
    QCOMPARE(form.lblPaymentDate[1]->Caption(), QStringLiteral("12/23/2026"));
    QCOMPARE(int(form.NextPaymentSlot), 3);
}

void PaymentScheduleTest::equalSplitWritesTheBoxes_data() {
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QStringList>("boxes");
    // The expected boxes are `times` equal shares followed by the last one, which takes the
    // remainder.
    const auto repeated = [](const QString& text, int times, const QString& last) {
        return QStringList(times, text) << last;
    };
    // 10000 cents divided by 3 is 3333 with 1 left over, and the last box gets that cent on top.
    QTest::newRow("$100.00 in 3") << "100" << repeated("$33.33", 2, "$33.34");
    // 100000 cents divided by 7 is cut down to 14285. Six of these make 85710, which leaves 14290
    // for the last box.
    QTest::newRow("$1,000.00 in 7") << "1000" << repeated("$142.85", 6, "$142.90");
    // 5 cents do not give 8 boxes a cent each: the shares are cut to zero and the last box carries
    // the whole amount.
    QTest::newRow("$0.05 in 8") << ".05" << repeated("$0.00", 7, "$0.05");
    QTest::newRow("$10.00 in 6") << "10" << repeated("$1.66", 5, "$1.70");
    // The remainder can be several cents: seven times 1249 is 8743, and 9999 less that is 1256.
    QTest::newRow("$99.99 in 8") << "99.99" << repeated("$12.49", 7, "$12.56");
    QTest::newRow("$100.00 in 4") << "100" << repeated("$25.00", 3, "$25.00");
    QTest::newRow("$100.04 in 4") << "100.04" << repeated("$25.01", 3, "$25.01");
    QTest::newRow("$0.01 in 2") << ".01" << repeated("$0.00", 1, "$0.01");
    QTest::newRow("$1,000.00 in 2") << "1000" << repeated("$500.00", 1, "$500.00");
    QTest::newRow("$1,234.56 in 1") << "1234.56" << QStringList{"$1,234.56"};
    QTest::newRow("$0.00 in 3: never below zero") << "0" << repeated("$0.00", 2, "$0.00");
}

void PaymentScheduleTest::equalSplitWritesTheBoxes() {
    QFETCH(QString, amount);
    QFETCH(QStringList, boxes);
    const int count = int(boxes.size());
    QVERIFY(openPaymentStage(amount));
    // Two is the number the stage opens with, so the list is used only for other counts.
    if (count != 2)
        QVERIFY(chooseNumberOfPayments(count));
    QVERIFY(pickDates(count));
    // The split is about amounts alone; the dates and the next slot must be the same after it.
    const int slot = form.NextPaymentSlot;
    QVERIFY(click(form.ckAllEqual));
    QVERIFY(form.ckAllEqual->isChecked());
    QCOMPARE(paymentTexts(count), boxes);
    QCOMPARE(dateCaptions().mid(0, count), shownDates(count));
    QCOMPARE(int(form.NextPaymentSlot), slot);

    // Tabbing once through the boxes adds up to the proposed amount.
    QVERIFY(click(form.txtPayment[0]));
    // One Tab for each box, starting in box 0. The last Tab leaves the last box, so it compares
    // the sum and, when that fits, moves on to Continue.
    for (int i = 0; i < count; ++i)
        QVERIFY(pressTab());
    QCOMPARE(fixture->desktop.messages.size(), 0);
    QVERIFY2(hasFocus(form.cmdContinue), qPrintable(focusName()));
    // Reading the formatted amounts back in and writing them again must not shift a cent.
    QCOMPARE(paymentTexts(count), boxes);
}

void PaymentScheduleTest::uncheckingTheSplitEmptiesTheBoxes() {
    QVERIFY(openPaymentStage(QStringLiteral("100")));
    QVERIFY(chooseNumberOfPayments(3));
    // One date is left open on purpose: the split does not wait for a complete set of dates.
    QVERIFY(pickDates(2));
    QVERIFY(click(form.ckAllEqual));
    QCOMPARE(paymentTexts(3), (QStringList{"$33.33", "$33.33", "$33.34"}));
    // The second click takes the check mark away, which empties the amounts and leaves the two
    // dates alone.
    QVERIFY(click(form.ckAllEqual));
    QVERIFY(!form.ckAllEqual->isChecked());
    QCOMPARE(paymentTexts(3), emptyTexts(3));
    QCOMPARE(dateCaptions(), shownDates(2) + emptyTexts(6));

    // A change of number leaves the box checked and the amounts empty.
    QVERIFY(click(form.ckAllEqual));
    // Four boxes would need other shares than three, so the old amounts may not stay behind.
    QVERIFY(chooseNumberOfPayments(4));
    QVERIFY(form.ckAllEqual->isChecked());
    QCOMPARE(paymentTexts(4), emptyTexts(4));
}

void PaymentScheduleTest::amountsMustMatchTheProposedAmount_data() {
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<QStringList>("typed");
    // Doubles as the switch between the two outcomes: with an amount here the test expects the
    // message that names it.
    QTest::addColumn<QString>("shownProposed"); // empty: the amounts pass
    QTest::addColumn<QStringList>("shownAmounts");
    QTest::newRow("500 and 500 of 1000")
        << "1000" << QStringList{"500", "500"} << "" << QStringList{"$500.00", "$500.00"};
    QTest::newRow("500 and 400 of 1000")
        << "1000" << QStringList{"500", "400"} << "$1,000.00" << emptyTexts(2);
    QTest::newRow("500 and 600 of 1000")
        << "1000" << QStringList{"500", "600"} << "$1,000.00" << emptyTexts(2);
    // Each amount is rounded to the cent when its box is left. All three become 33.33, which makes
    // 99.99 and not 100.
    QTest::newRow("thirds to a tenth of a cent")
        << "100" << QStringList{"33.333", "33.333", "33.334"} << "$100.00" << emptyTexts(3);
    QTest::newRow("thirds to the cent") << "100" << QStringList{"33.33", "33.33", "33.34"} << ""
                                        << QStringList{"$33.33", "$33.33", "$33.34"};
    QTest::newRow("formatted amounts typed")
        << "1000" << QStringList{"$250.00", "$750.00"} << "" << QStringList{"$250.00", "$750.00"};
    // The sum would fit if the blank counted as zero; the message shows that a blank box is an
    // amount not given.
    QTest::newRow("blank first box is no zero")
        << "1000" << QStringList{"", "1000"} << "$1,000.00" << emptyTexts(2);
    // 1.00499 rounded once is 1.00. Rounding to 1.005 first and then to 1.01 would make the sum
    // 2.01 and fail.
    QTest::newRow("rounded once to the cent")
        << "2" << QStringList{"1.00499", "1"} << "" << QStringList{"$1.00", "$1.00"};
}

void PaymentScheduleTest::amountsMustMatchTheProposedAmount() {
    QFETCH(QString, proposed);
    QFETCH(QStringList, typed);
    QFETCH(QString, shownProposed);
    QFETCH(QStringList, shownAmounts);
    const int count = int(typed.size());
    QVERIFY(openPaymentStage(proposed));
    if (count != 2)
        QVERIFY(chooseNumberOfPayments(count));
    QVERIFY(pickDates(count));
    const int slot = form.NextPaymentSlot;
    // Picking the dates comes before this count, so only beeps caused by the amounts are compared
    // below.
    const int beeps = fixture->desktop.beeps;
    QVERIFY(typeAmounts(typed));

    // A mismatch empties all the boxes, while amounts that pass stay in their formatted form.
    QCOMPARE(paymentTexts(count), shownAmounts);
    QCOMPARE(dateCaptions().mid(0, count), shownDates(count)); // dates survive either way
    QCOMPARE(int(form.NextPaymentSlot), slot);
    if (shownProposed.isEmpty()) {
        QCOMPARE(fixture->desktop.messages.size(), 0);
        QCOMPARE(fixture->desktop.beeps, beeps);
        QVERIFY2(hasFocus(form.cmdContinue), qPrintable(focusName()));
        return;
    }
    QCOMPARE(fixture->desktop.messages.size(), 1);
    QCOMPARE(fixture->desktop.messages[0].text, MismatchText + shownProposed);
    QCOMPARE(fixture->desktop.messages[0].title, QStringLiteral("Scheduling Error"));
    // One beep for the mismatch, and one for each box left blank.
    QCOMPARE(fixture->desktop.beeps, beeps + 1 + int(typed.count(QString())));
    QVERIFY2(hasFocus(form.txtPayment[0]), qPrintable(focusName()));

    // Typed again so that they match, the amounts pass.
    QStringList fair(count, QString());
    // The whole amount goes into box 0 and a typed zero into each other box. Unlike a blank, "0"
    // is an amount, so the sum passes.
    fair[0] = proposed;
    for (int i = 1; i < count; ++i)
        fair[i] = QStringLiteral("0");
    QVERIFY(typeAmounts(fair));
    // Still the one message from before: the emptied boxes left nothing behind that counts in the
    // second try.
    QCOMPARE(fixture->desktop.messages.size(), 1);
    QVERIFY2(hasFocus(form.cmdContinue), qPrintable(focusName()));
}

void PaymentScheduleTest::boxLeftTwiceCountsOnce_data() {
    QTest::addColumn<int>("timesLeft");
    QTest::newRow("once") << 1;
    QTest::newRow("twice") << 2;
    QTest::newRow("four times") << 4;
}

void PaymentScheduleTest::boxLeftTwiceCountsOnce() {
    QFETCH(int, timesLeft);
    QVERIFY(openPaymentStage(QStringLiteral("1000")));
    // With both dates in, the amounts alone decide where the focus ends up.
    QVERIFY(pickDates(2));
    QVERIFY(typeInPaymentBox(0, QStringLiteral("500")));
    QVERIFY(pressTab());
    // Starts at 1 because the Tab above has already left the box once; "four times" goes round
    // here three times.
    for (int again = 1; again < timesLeft; ++again) {
        QVERIFY(click(form.txtPayment[0])); // box 1, still empty, beeps as it is left
        QVERIFY(pressTab());
    }
    QCOMPARE(form.txtPayment[0]->text(), QStringLiteral("$500.00"));
    // If every leaving added its amount, box 0 left twice would make 1500 with this one, and the
    // check would fail.
    QVERIFY(typeInPaymentBox(1, QStringLiteral("500")));
    QVERIFY(pressTab());
    QCOMPARE(fixture->desktop.messages.size(), 0);
    QCOMPARE(paymentTexts(2), (QStringList{"$500.00", "$500.00"}));
    QVERIFY2(hasFocus(form.cmdContinue), qPrintable(focusName()));
}

void PaymentScheduleTest::inFullPlanPassesWithItsOwnBox() {
    QVERIFY(openPaymentStage(QStringLiteral("1234.5")));
    // An amount typed under the plan before must not count.
    QVERIFY(typeAmounts({"700"}));
    QVERIFY(click(form.optInFull));
    // Replaces the 700 typed before, and shows 1234.5 with its group separator and two decimals.
    QCOMPARE(paymentTexts(1), QStringList{"$1,234.50"});
    QVERIFY(pickDates(1));
    QVERIFY2(hasFocus(form.cmdContinue), qPrintable(focusName()));
    // The only box is the last one as well, so leaving it runs the check. With the old 700 still
    // counted, the sum would be 1,934.50.
    QVERIFY(click(form.txtPayment[0]));
    QVERIFY(pressTab());
    QCOMPARE(fixture->desktop.messages.size(), 0);
    QVERIFY2(hasFocus(form.cmdContinue), qPrintable(focusName()));
}

// The boxes refuse control characters as they are typed or pasted, but a customer offered
// from the book (kept by an older import) fills them as it was kept: the book's own rules
// stop such a proposal before anything is kept or printed, and say why.
void PaymentScheduleTest::continueKeepsTheBooksRules() {
    // Saved straight into the book, past the boxes, because that is the way in which a street with
    // a control character can get there.
    Proposal earlier;
    earlier.date = QDate(2026, 12, 1);
    earlier.customer = {"Sam Roe", QStringLiteral("12 Elm\u001BStreet"), "Salem", "OR", "97301",
                        ""};
    earlier.price = Currency::fromCents(10000);
    earlier.plan = PaymentPlan::InFull;
    // One payment equal to the price, so the plan itself is in order and the street is the part
    // that can be refused.
    earlier.payments = {{QDate(2026, 12, 20), Currency::fromCents(10000)}};
    QVERIFY(TheBook().save(earlier).copyFollowed());
    QVERIFY(openCustomerEntry());
    QVERIFY(typeKeys("Sam"));
    // The offer appears some time after the typing, so the test waits for the popup before it
    // sends Return to it.
    QTRY_VERIFY(QApplication::activePopupWidget());
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Return);
    // The whole street is compared, control character included, which proves that the box took it
    // as it was kept.
    QTRY_COMPARE(frmShell.txtStreet->text(), earlier.customer.street);
    // The stages are walked through one by one because openPaymentStage would open customer entry
    // again and clear the chosen customer.
    QVERIFY(continueToProposal());
    QVERIFY(enterAmount(QStringLiteral("100")));
    QVERIFY(click(form.cmdContinue));
    QVERIFY(click(form.optInFull));
    QVERIFY(pickDates(1));
    QVERIFY(click(form.cmdContinue));
    // The stop comes before the printer dialog, so the user is not asked for a printer in vain.
    QCOMPARE(fixture->desktop.printerDialogs, 0);
    QCOMPARE(fixture->desktop.messages.size(), 1);
    QVERIFY2(fixture->desktop.messages[0].text.startsWith(
                 "This proposal cannot be printed: the customer's street holds a control "
                 "character"),
             qPrintable(fixture->desktop.messages[0].text));
    QVERIFY(form.fraPayments->isVisible()); // the user goes on from here
}

void PaymentScheduleTest::paymentBoxesTakeOnlyAmountKeys_data() {
    QTest::addColumn<QString>("keys");
    // What the box holds after the keys and before it is left; a refused key simply leaves no
    // trace in it.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown"); // after leaving the box
    QTest::newRow("letters") << "abc"
                             << ""
                             << "";
    // The sign is refused and the digits after it are taken, so the amount comes out positive.
    QTest::newRow("minus") << "-500"
                           << "500"
                           << "$500.00";
    // The second point is refused and the 3 after it is not, which makes 1.23.
    QTest::newRow("two points") << "1.2.3"
                                << "1.23"
                                << "$1.23";
    QTest::newRow("digits then letters") << "12a"
                                         << "12"
                                         << "$12.00";
    QTest::newRow("US group separator") << "1,500"
                                        << "1,500"
                                        << "$1,500.00";
    // The box is not blank, so leaving it does not beep, and the point reads as zero.
    QTest::newRow("lone point is zero") << "."
                                        << "."
                                        << "$0.00";
    // Typing stops at 15 digits: of the 20 keys the last five are refused, and the box is left
    // with an amount that can still be read.
    QTest::newRow("more digits than the currency holds") << "12345678901234567890"
                                                         << "123456789012345"
                                                         << "$123,456,789,012,345.00";
}

void PaymentScheduleTest::paymentBoxesTakeOnlyAmountKeys() {
    QFETCH(QString, keys);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QVERIFY(openPaymentStage(QStringLiteral("1000")));
    QVERIFY(pickDates(2));
    const int beeps = fixture->desktop.beeps;
    QVERIFY(typeInPaymentBox(0, keys));
    QCOMPARE(form.txtPayment[0]->text(), typed);
    QVERIFY(pressTab());
    QCOMPARE(form.txtPayment[0]->text(), shown);
    // Leaving a box blank beeps once. Here that is the row of letters, where nothing was taken.
    QCOMPARE(fixture->desktop.beeps, beeps + (shown.isEmpty() ? 1 : 0));
    // Box 0 is the first of two, so leaving it compares no sum, even though these amounts differ
    // from 1000.
    QCOMPARE(fixture->desktop.messages.size(), 0);
    QVERIFY(hasFocus(form.txtPayment[1]));
}

void PaymentScheduleTest::amountLeftUnreadableKeepsItsBox() {
    QVERIFY(openPaymentStage(QStringLiteral("1000")));
    QVERIFY(pickDates(2));
    QVERIFY(typeInPaymentBox(0, QStringLiteral("1234")));
    QVERIFY(pressTab());
    QCOMPARE(form.txtPayment[0]->text(), QStringLiteral("$1,234.00"));
    // Editing leaves "$,234.00": no amount, and no zero either.
    QVERIFY(click(form.txtPayment[0]));
    // Home and Right put the cursor between the "$" and the 1, and Delete then takes the 1 away.
    QVERIFY(pressKey(Qt::Key_Home));
    QVERIFY(pressKey(Qt::Key_Right));
    QVERIFY(pressKey(Qt::Key_Delete));
    QCOMPARE(form.txtPayment[0]->text(), QStringLiteral("$,234.00"));
    QVERIFY(pressTab());
    QCOMPARE(fixture->desktop.messages.size(), 1);
    QCOMPARE(fixture->desktop.messages[0].title, QStringLiteral("Amount Error"));
    // The message shows the user how an amount may be written.
    QVERIFY2(fixture->desktop.messages[0].text.contains(QStringLiteral("1250.50")),
             qPrintable(fixture->desktop.messages[0].text));
    // Tab would have gone to box 1, but the focus returns and the text stays, so that the user can
    // correct it.
    QVERIFY2(hasFocus(form.txtPayment[0]), qPrintable(focusName()));
    QCOMPARE(form.txtPayment[0]->text(), QStringLiteral("$,234.00"));
}

void PaymentScheduleTest::continueChecksThePlan_data() {
    QTest::addColumn<QStringList>("typed"); // typed into the boxes, each left with Tab
    QTest::addColumn<QString>("editFirst"); // typed over box 0 afterwards, then Continue
    QTest::addColumn<int>("wrongBox");      // -1: the plan passes and is printed
    // Passing ends at the printer dialog, which the test answers with Cancel.
    QTest::newRow("amounts that add up") << QStringList{"500", "500"} << "" << -1;
    // 700 and 500 make 1200. The sum passed when the boxes were left, so Continue has to check it
    // again.
    QTest::newRow("edited after the check passed") << QStringList{"500", "500"} << "700" << 0;
    // 1000 in box 0 already makes the proposed amount, yet the blank second box stops the plan and
    // gets the focus.
    QTest::newRow("second box left blank") << QStringList{"1000"} << "" << 1;
    // typeInPaymentBox selects the old amount first, so a single Backspace empties the box.
    QTest::newRow("first box emptied") << QStringList{"500", "500"} << "\b" << 0;
}

void PaymentScheduleTest::continueChecksThePlan() {
    QFETCH(QStringList, typed);
    QFETCH(QString, editFirst);
    QFETCH(int, wrongBox);
    // Set before anything is clicked, so the passing row gets as far as the dialog and nothing is
    // printed.
    fixture->desktop.printerAnswer = RecordingDesktop::PrinterAnswer::Cancel;
    QVERIFY(openPaymentStage(QStringLiteral("1000")));
    QVERIFY(pickDates(2));
    QVERIFY(typeAmounts(typed));
    // No Tab follows this text, so the click on Continue comes while the box is still being
    // edited.
    if (!editFirst.isEmpty())
        QVERIFY(typeInPaymentBox(0, editFirst));
    // Taken just before the click, so that only a message brought about by Continue is counted.
    const qsizetype messages = fixture->desktop.messages.size();
    QVERIFY(click(form.cmdContinue));

    if (wrongBox < 0) {
        QCOMPARE(fixture->desktop.printerDialogs, 1);
        QCOMPARE(fixture->desktop.messages.size(), messages);
        return;
    }
    QCOMPARE(fixture->desktop.printerDialogs, 0);
    QCOMPARE(fixture->desktop.messages.size(), messages + 1);
    QCOMPARE(fixture->desktop.messages.last().title, QStringLiteral("Scheduling Error"));
    QCOMPARE(fixture->desktop.messages.last().text, MismatchText + "$1,000.00");
    QVERIFY(form.fraPayments->isVisible());
    QVERIFY2(hasFocus(form.txtPayment[wrongBox]), qPrintable(focusName()));
}

void PaymentScheduleTest::emptyBoxBeepsAndIsNotChecked() {
    QVERIFY(openPaymentStage(QStringLiteral("1000")));
    QVERIFY(pickDates(2));
    QVERIFY(typeInPaymentBox(0, QStringLiteral("400")));
    QVERIFY(pressTab());
    const int beeps = fixture->desktop.beeps;
    QVERIFY(pressTab()); // the last box left empty: no check
    // The beep is all that happens: 400 of 1000 would not fit, but with a blank last box the sum
    // is not compared.
    QCOMPARE(fixture->desktop.beeps, beeps + 1);
    QCOMPARE(fixture->desktop.messages.size(), 0);
    QCOMPARE(paymentTexts(2), (QStringList{"$400.00", ""}));
}

void PaymentScheduleTest::secondEntryStartsFromTheDownPaymentPlan_data() {
    QTest::addColumn<QString>("firstVisit");
    QTest::newRow("down plan, dates and one amount") << "down";
    QTest::newRow("five payments") << "five";
    QTest::newRow("in full") << "inFull";
}

void PaymentScheduleTest::secondEntryStartsFromTheDownPaymentPlan() {
    QFETCH(QString, firstVisit);
    QVERIFY(openPaymentStage(QStringLiteral("1000")));
    if (firstVisit == "five") {
        QVERIFY(chooseNumberOfPayments(5));
        QVERIFY(pickDates(5));
    } else if (firstVisit == "inFull") {
        QVERIFY(click(form.optInFull));
        QVERIFY(pickDates(1));
    } else {
        QVERIFY(pickDates(2));
    }
    // In the plan in full this replaces the amount in the only box, and leaving it can already
    // bring the mismatch message; the messages are therefore counted after the visit.
    QVERIFY(typeInPaymentBox(0, QStringLiteral("600")));
    QVERIFY(pressTab());
    QVERIFY(click(form.cmdMenu));
    QVERIFY(frmStartup.IsVisible());
    const qsizetype messages = fixture->desktop.messages.size();

    // The same form object is used for the second visit, so what is checked next is its reset and
    // not the state of a new form.
    QVERIFY(openPaymentStage(QStringLiteral("1000")));
    QCOMPARE(selectedPlan(), QStringLiteral("down"));
    QCOMPARE(form.cboPayments->currentText(), QStringLiteral("2"));
    QCOMPARE(visiblePaymentBoxes(), (QList<int>{0, 1}));
    QCOMPARE(paymentTexts(2), emptyTexts(2));
    QCOMPARE(dateCaptions(), emptyTexts(8));
    QCOMPARE(int(form.NextPaymentSlot), 1);
    QCOMPARE(form.Calendar1->Value(), december(15));

    const int beeps = fixture->desktop.beeps;
    // The first visit picked dates up to the 20th in the five-payment row. If they still counted,
    // the 16th would now beep as being out of order.
    QVERIFY(pickDates(2));
    QCOMPARE(dateCaptions(), shownDates(2) + emptyTexts(6));
    QCOMPARE(fixture->desktop.beeps, beeps);
    // The 600 of the first visit must not enter this sum.
    QVERIFY(typeAmounts({"500", "500"}));
    QCOMPARE(fixture->desktop.messages.size(), messages);
    QVERIFY2(hasFocus(form.cmdContinue), qPrintable(focusName()));
}

namespace {
void turnWheel(QWidget* control) {
    const QPointF centre = control->rect().center();
    // An angle delta of -120 is one notch of the wheel towards the user, which moves a combo box
    // one entry down its list.
    QWheelEvent wheel(centre, control->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // Sent to the control itself, wherever the focus is, just as the wheel acts on what lies under
    // the mouse.
    QApplication::sendEvent(control, &wheel);
}
} // namespace

void PaymentScheduleTest::wheelOverTheNumberNeedsTheFocus() {
    QVERIFY(openPaymentStage(QStringLiteral("1000")));
    QVERIFY(pickDates(2));
    // Not left with Tab, so the box keeps the focus and the plain "400". Had the wheel taken the
    // focus away, the text would have turned into "$400.00".
    QVERIFY(typeInPaymentBox(0, QStringLiteral("400")));
    turnWheel(form.cboPayments);
    QCOMPARE(form.cboPayments->currentText(), QStringLiteral("2"));
    QCOMPARE(dateCaptions().mid(0, 2), shownDates(2));
    QCOMPARE(form.txtPayment[0]->text(), QStringLiteral("400"));
    QVERIFY(hasFocus(form.txtPayment[0]));

    // Once the list has the focus, the wheel picks the number, and the schedule starts over.
    QVERIFY(click(form.cboPayments));
    QTRY_VERIFY(form.cboPayments->view()->isVisible());
    // The click has opened the list. Escape closes it without a choice and leaves the focus on the
    // box, so the next turn starts from 2.
    QTest::keyClick(form.cboPayments->view(), Qt::Key_Escape);
    QTRY_VERIFY(!form.cboPayments->view()->isVisible());
    QVERIFY(hasFocus(form.cboPayments));
    turnWheel(form.cboPayments);
    QCOMPARE(form.cboPayments->currentText(), QStringLiteral("3"));
    QCOMPARE(dateCaptions(), emptyTexts(8));
}

void PaymentScheduleTest::tabLandsOnTheSelectedPlan() {
    QVERIFY(openPaymentStage(QStringLiteral("1000")));
    // The click serves to put the focus on a known button from which the Tabs are counted.
    QVERIFY(click(form.cmdClearSchedule));
    QVERIFY(pressTab());
    QVERIFY2(hasFocus(form.cmdContinue), qPrintable(focusName()));
    // After Continue the order goes back to the top and enters the group at the selected plan.
    QVERIFY(pressTab());
    QVERIFY2(hasFocus(form.optDown), qPrintable(focusName()));
    // One stop for the whole group, both ways.
    QVERIFY(pressTab());
    QVERIFY2(hasFocus(form.cboPayments), qPrintable(focusName()));
    // Going back skips the two unselected plans as well and lands on the selected one.
    QVERIFY(pressKey(Qt::Key_Tab, Qt::ShiftModifier));
    QVERIFY2(hasFocus(form.optDown), qPrintable(focusName()));
    // Arrows move the selection.
    QVERIFY(pressKey(Qt::Key_Down));
    QCOMPARE(selectedPlan(), QStringLiteral("inFull"));
    QVERIFY2(hasFocus(form.optInFull), qPrintable(focusName()));
    // Selecting with an arrow has the full effect of a click: the number of payments follows the
    // plan.
    QCOMPARE(form.cboPayments->currentText(), QStringLiteral("1"));
}

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
LARKSPAN_TEST_MAIN(PaymentScheduleTest)
#include "tst_payment_schedule.moc"
