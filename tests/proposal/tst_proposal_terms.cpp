/*
 * Drives the proposal form with clicks and keystrokes and checks what its terms stage (body,
 * amount, days) and payment stage (dates, payment boxes) then show, say and write. A typical case
 * opens a stage through a shared helper, acts on the global frmCreateProposal, then reads back the
 * widgets, the working file \ProposalTemp.txt and the beeps, messages and printer dialogs that the
 * fixture's desktop counted. Order matters within a case: the amount has to be filled before
 * Continue opens the payment stage, and the dates have to be picked before the payment stage's
 * Continue gets as far as the printer dialog. Cases share nothing on purpose, since the fixture is
 * rebuilt around each one.
 */
#include "Label.h"
#include "MonthCalendar.h"
#include "MultiLineTextBox.h"
#include "OptionButton.h"
#include "ProposalSteps.h"
#include "RecordingPrinterDevice.h"
#include "TestSupport.h"
#include "TextBox.h"
#include "app/frmStartup.h"
#include "proposal/frmCreateProposal.h"
#include "proposal/frmShell.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QScopeGuard>
#include <memory>

namespace {

// The body text of a newly loaded form. It ends with CR LF, so text typed at its end, such as
// "Roof.", starts a third line.
const QString InitialBody =
    QStringLiteral("We hereby propose to furnish the materials and \r\n"
                   "perform the labor necessary for the completion of \r\n");
// Continue adds this paragraph to the body. The comparisons are exact, character for character, so
// a change of wording or spelling in the program has to be made here as well, along with the
// length of 199 checked in firstContinueWritesTheWorkingFile.
const QString Clause = QStringLiteral(
    "All material is gauranteed to be as specified, and the work to be performed in accordance "
    "with the drawings "
    "and specifications submitted for above work and completed in substantial workmanlike manner");

// Menu, then Goto and customer entry's Continue: the proposal form shown again.
bool leaveWithMenuAndReturn() {
    // Menu hides the form but does not reset it: the body and the days survive the round trip and
    // only the amount is emptied. Callers rely on this to press Continue a second time on a body
    // that already holds the clause. The bool result lets them wrap the whole trip in one QVERIFY.
    STEP(click(frmCreateProposal.cmdMenu));
    STEP_VERIFY(!frmCreateProposal.IsVisible(), "");
    STEP_VERIFY(frmStartup.IsVisible(), "");
    STEP(openTermsStage());
    // Back in the terms stage, the amount to be typed again.
    STEP_VERIFY(frmCreateProposal.fraStart->isVisible(), "");
    STEP_VERIFY(!frmCreateProposal.fraPayments->isVisible(), "");
    STEP_COMPARE(frmCreateProposal.txtAmount->text(), QString());
    STEP_VERIFY(hasFocus(frmCreateProposal.txtBody), qPrintable(focusName()));
    return true;
}

} // namespace

// Qt Test runs init() and cleanup() around each data row, not just around each function, so one
// row can't leave text, files or recorded messages behind for the next.
class ProposalTermsTest : public QObject {
    Q_OBJECT
private slots:
    void init() { fixture = std::make_unique<ProgramFixture>(); }
    // Runs after a failed check too, because a failing QVERIFY or QCOMPARE merely returns from the
    // test function. The fixture goes first, so the printer device is still there while the
    // fixture is being destroyed.
    void cleanup() {
        fixture.reset();
        printer.reset();
    }

    // Qt Test pairs a slot named X_data with the slot X by name alone. Renaming one without the
    // other leaves the test without its rows, and QFETCH then fails.
    void amountBoxKeepsDigitsAndOnePoint_data();
    void deleteKeyEditsTheAmount();
    void amountBoxKeepsDigitsAndOnePoint();
    void leavingTheAmountShowsCurrency_data();
    void leavingTheAmountShowsCurrency();
    void amountInTheDesktopLocale_data();
    void amountInTheDesktopLocale();
    void unreadableAmountIsNotPassedOn();
    void leavingAnEmptyAmountChangesNothing();
    void leavingTheBodyGoesToTheAmount_data();
    void leavingTheBodyGoesToTheAmount();
    void keyInTheBodyEnablesContinue();
    void continueWithoutAmountBeepsAndWritesNothing();
    void firstContinueWritesTheWorkingFile();
    void clauseIsAppendedOnce();
    void changedClauseGetsAFreshCopy_data();
    void changedClauseGetsAFreshCopy();
    void continueOpensThePaymentStage_data();
    void continueOpensThePaymentStage();
    void paymentContinueNeedsEveryDate_data();
    void paymentContinueNeedsEveryDate();
    void paymentContinuePrintsAndStartsAfresh_data();
    void paymentContinuePrintsAndStartsAfresh();
    void daysTakeTypedText_data();
    void daysTakeTypedText();

private:
    // Holds a new object for each data row. Its desktop member counts beeps, messages and printer
    // dialogs from zero, which is why the tests can compare absolute counts.
    std::unique_ptr<ProgramFixture> fixture;
    // Filled only by paymentContinuePrintsAndStartsAfresh and null in the other tests, where the
    // reset() in cleanup() does nothing.
    std::unique_ptr<RecordingPrinterDevice> printer;
};

// Keys are typed first and the paste follows, so a row with both shows how pasted text meets what
// the box already holds.
void ProposalTermsTest::amountBoxKeepsDigitsAndOnePoint_data() {
    QTest::addColumn<QString>("keys"); // "\b" is Backspace
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("text");
    QTest::newRow("digits") << "1250"
                            << ""
                            << "1250";
    // Both zeros are accepted as they are typed, and the next character then replaces the pair: 0,
    // 00, 7. A single leading zero is left alone, as the 0.5 row shows.
    QTest::newRow("two zeros give way") << "007"
                                        << ""
                                        << "7";
    QTest::newRow("two zeros give way to a point") << "00."
                                                   << ""
                                                   << ".";
    QTest::newRow("one zero stays") << "0.5"
                                    << ""
                                    << "0.5";
    QTest::newRow("second point refused") << ".."
                                          << ""
                                          << ".";
    // Only the extra point is dropped, not what follows it: 1.5, the point refused, then 3 gives
    // 1.53.
    QTest::newRow("later points refused") << "1.5.3"
                                          << ""
                                          << "1.53";
    QTest::newRow("letters, sign, spaces refused") << "a1-2 3$x"
                                                   << ""
                                                   << "123";
    QTest::newRow("group separator kept") << "1,234"
                                          << ""
                                          << "1,234";
    QTest::newRow("backspace") << "12\b"
                               << ""
                               << "1";
    // Backspace is not a character that makes the two zeros give way; it removes one of them, as
    // in any other text.
    QTest::newRow("backspace on two zeros") << "00\b"
                                            << ""
                                            << "0";
    // The rule looks at what the box holds now, not at what was typed before. Once the first point
    // is deleted, another one is allowed.
    QTest::newRow("backspace removes the point") << "1.\b.5"
                                                 << ""
                                                 << "1.5";
    // A paste is filtered character by character, not refused whole: the letter and the second
    // point fall out of 1a.2.3 and 1.23 remains.
    QTest::newRow("paste filtered") << ""
                                    << "1a.2.3"
                                    << "1.23";
    // The point already in the box counts against the pasted text, so 5.6 after "4." loses its own
    // point and gives 4.56.
    QTest::newRow("paste after a point") << "4."
                                         << "5.6"
                                         << "4.56";
    QTest::newRow("paste of zeros") << ""
                                    << "007"
                                    << "7";
    QTest::newRow("paste of a formatted amount") << ""
                                                 << "$1,234.50"
                                                 << "1,234.50";
}

void ProposalTermsTest::amountBoxKeepsDigitsAndOnePoint() {
    QFETCH(QString, keys);
    QFETCH(QString, pasted);
    QFETCH(QString, text);
    QVERIFY(openTermsStage());
    // A direct click works because the box is reached from the body, which hands the focus to the
    // amount anyway.
    QVERIFY(click(frmCreateProposal.txtAmount));
    QVERIFY(typeKeys(keys));
    // An empty column means no paste at all. Otherwise the text goes through the clipboard and
    // Ctrl+V, so the box's own handling of a paste is what gets tested, not a setText() call.
    if (!pasted.isEmpty()) {
        QApplication::clipboard()->setText(pasted);
        QVERIFY(pressKey(Qt::Key_V, Qt::ControlModifier));
    }
    QCOMPARE(frmCreateProposal.txtAmount->text(), text);
    QCOMPARE(fixture->desktop.beeps, 0); // refused keys make no sound
}

void ProposalTermsTest::deleteKeyEditsTheAmount() {
    // Delete is an editing key, not a character the amount rules refuse.
    QVERIFY(openTermsStage());
    QVERIFY(click(frmCreateProposal.txtAmount));
    QVERIFY(typeKeys(QStringLiteral("123")));
    // The caret has to stand before the 1, since Delete removes the character after it: 123
    // becomes 23.
    QVERIFY(pressKey(Qt::Key_Home));
    // As X11 delivers it: the key with the DEL character as its text.
    QTest::sendKeyEvent(QTest::Click, frmCreateProposal.txtAmount, Qt::Key_Delete,
                        QStringLiteral("\x7f"), Qt::NoModifier);
    QCOMPARE(frmCreateProposal.txtAmount->text(), QStringLiteral("23"));
}

// The rows give what is typed and what the box shows once it is left, under US English rules with
// two decimals.
void ProposalTermsTest::leavingTheAmountShowsCurrency_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shownText");
    QTest::newRow("thousands and cents") << "1234.5"
                                         << "$1,234.50";
    QTest::newRow("whole") << "7"
                           << "$7.00";
    QTest::newRow("leading point") << ".5"
                                   << "$0.50";
    QTest::newRow("lone point") << "."
                                << "$0.00";
    QTest::newRow("zero") << "0"
                          << "$0.00";
    // Halves go up, not to the even digit or down: 2.345 becomes 2.35.
    QTest::newRow("half cent rounds up") << "2.345"
                                         << "$2.35";
    QTest::newRow("millions") << "1000000"
                              << "$1,000,000.00";
    // Guards against rounding in two steps. Rounding to four places first would make 1.0050, and
    // the second step would turn that into 1.01.
    QTest::newRow("rounded once") << "1.00499"
                                  << "$1.00";
    // Twenty digits are typed, but only the first fifteen end up in the amount. The surplus brings
    // neither an error message nor an overflowed value.
    QTest::newRow("digits stop where the currency ends") << "12345678901234567890"
                                                         << "$123,456,789,012,345.00";
}

// Two outcomes are kept apart here. A character that the locale has no use for is refused while
// typing, so "typed" differs from "keys"; a text made of permitted characters but badly grouped
// stays in the box and is rejected only on leaving it.
void ProposalTermsTest::amountInTheDesktopLocale_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("box"); // "proposed" or "payment"
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("typed");     // what the box holds before it is left
    QTest::addColumn<QString>("shownText"); // after it is left; empty: "Amount Error"
    // Keys and typed text are plain Latin-1, while the shown text is passed as a QString because
    // it may hold currency signs and special spaces. Passing {} gives an empty string, the mark
    // for an expected "Amount Error".
    const auto row = [](const char* name, const char* locale, const char* box, const char* keys,
                        const char* typed, const QString& shown) {
        QTest::newRow(name) << QString::fromLatin1(locale) << QString::fromLatin1(box)
                            << QString::fromLatin1(keys) << QString::fromLatin1(typed) << shown;
    };
    // The no-break space before the euro sign is part of the expected text; an ordinary space
    // would not compare equal.
    const QString euro = QStringLiteral("\u00A0\u20AC");
    row("US groups", "en_US", "proposed", "1,234.50", "1,234.50", "$1,234.50");
    row("US payment groups", "en_US", "payment", "1,234.50", "1,234.50", "$1,234.50");
    // The comma is accepted by the box as a group mark, but a group needs three digits after it.
    // Reading 12,5 as 125 or as 12.5 would both be guesses, so the amount is rejected.
    row("US comma is no decimal mark", "en_US", "proposed", "12,5", "12,5", {});
    row("US group of two", "en_US", "payment", "1,23", "1,23", {});
    row("US group after the point", "en_US", "proposed", "1.234,5", "1.234,5", {});
    row("British groups", "en_GB", "proposed", "1,234.50", "1,234.50", "\u00A31,234.50");
    row("British space refused", "en_GB", "payment", "1 234", "1234", "\u00A31,234.00");
    row("German groups and comma", "de_DE", "proposed", "1.234,50", "1.234,50", "1.234,50" + euro);
    row("German payment groups and comma", "de_DE", "payment", "1.234,50", "1.234,50",
        "1.234,50" + euro);
    // In German the point can be either mark. With three digits after it, 1.234 is read as one
    // thousand two hundred thirty-four; in the keypad row below, 12.5 has one digit after it and
    // is read as twelve and a half.
    row("German groups without cents", "de_DE", "proposed", "1.234", "1.234", "1.234,00" + euro);
    row("German millions", "de_DE", "payment", "1.234.567,8", "1.234.567,8", "1.234.567,80" + euro);
    row("German comma", "de_DE", "proposed", "12,5", "12,5", "12,50" + euro);
    row("German keypad point", "de_DE", "payment", "12.5", "12.5", "12,50" + euro);
    row("German thousands ungrouped", "de_DE", "proposed", "1234,5", "1234,5", "1.234,50" + euro);
    // Once a decimal comma is in the box, a second one is dropped as it is typed: 12,5 then 0
    // gives 12,50.
    row("German second comma refused", "de_DE", "proposed", "12,5,0", "12,50", "12,50" + euro);
    row("German group of one", "de_DE", "proposed", "1.2,5", "1.2,5", {});
    row("German two points, no groups", "de_DE", "payment", "1.2.3", "1.2.3", {});
    // Both marks are allowed in the box, but in this order they make no German number: after the
    // decimal comma no group point may follow. The amount is rejected, not reinterpreted the US
    // way.
    row("US habit under German", "de_DE", "proposed", "1,234.50", "1,234.50", {});
    // A plain space is typed, while the formatted amount comes back with the narrow no-break space
    // U+202F. The Swiss rows do the same with a typed apostrophe and U+2019.
    row("French groups in spaces", "fr_FR", "proposed", "1 234,50", "1 234,50",
        "1\u202F234,50" + euro);
    row("French payment groups", "fr_FR", "payment", "12 345,6", "12 345,6",
        "12\u202F345,60" + euro);
    row("French keypad point", "fr_FR", "proposed", "1234.5", "1234.5", "1\u202F234,50" + euro);
    // The keypad point already serves as the decimal mark, so the comma after it is refused and
    // the 3 joins the decimals: 12.53, shown as 12,53.
    row("French point then comma refused", "fr_FR", "proposed", "12.5,3", "12.53", "12,53" + euro);
    row("French group of two", "fr_FR", "payment", "1 23,5", "1 23,5", {});
    row("Swiss apostrophe groups", "de_CH", "proposed", "1'234.50", "1'234.50",
        "1\u2019234.50\u00A0CHF");
    row("Swiss payment groups", "de_CH", "payment", "12'345", "12'345", "12\u2019345.00\u00A0CHF");
    row("Swiss comma refused", "de_CH", "proposed", "1,5", "15", "15.00\u00A0CHF");
    row("Swiss group of two", "de_CH", "proposed", "1'23", "1'23", {});
    row("Japanese groups", "ja_JP", "proposed", "1,234.5", "1,234.5", "\uFFE51,234.50");
    row("Japanese comma is no decimal mark", "ja_JP", "payment", "12,5", "12,5", {});
}

void ProposalTermsTest::amountInTheDesktopLocale() {
    QFETCH(QString, locale);
    QFETCH(QString, box);
    QFETCH(QString, keys);
    QFETCH(QString, typed);
    QFETCH(QString, shownText);
    // Set before the stage is opened, so that opening it, typing and formatting happen under the
    // same locale.
    QLocale::setDefault(QLocale(locale));
    // The default locale belongs to the whole process and init() does not set it here. The guard
    // restores US English even when a check returns early; otherwise later tests would expect
    // "$1,234.50" and get another format.
    const auto restore =
        qScopeGuard([] { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); });
    TextBox* amountBox = nullptr;
    if (box == QStringLiteral("proposed")) {
        QVERIFY(openTermsStage());
        amountBox = frmCreateProposal.txtAmount;
        QVERIFY(click(amountBox));
        QVERIFY(typeKeys(keys));
    } else {
        // The first payment box is reached only through a valid proposed amount. 1000 has no
        // marks, so it can be read in each locale of the table.
        QVERIFY(openPaymentStage(QStringLiteral("1000")));
        amountBox = frmCreateProposal.txtPayment[0];
        QVERIFY(typeInPaymentBox(0, keys));
    }
    // Checked before the box is left, because leaving rewrites the text and would hide which
    // characters were refused.
    QCOMPARE(amountBox->text(), typed);
    QVERIFY(pressTab());
    if (shownText.isEmpty()) {
        // Never read some other way: the user is told, and the box keeps the focus.
        QCOMPARE(fixture->desktop.messages.size(), 1);
        QCOMPARE(fixture->desktop.messages[0].title, QStringLiteral("Amount Error"));
        QCOMPARE(amountBox->text(), typed);
        QVERIFY2(hasFocus(amountBox), qPrintable(focusName()));
        return;
    }
    QCOMPARE(amountBox->text(), shownText);
    QCOMPARE(fixture->desktop.messages.size(), 0);
    // The payment rows end here, since Continue in the payment stage would also demand dates,
    // which these rows never pick.
    if (box == QStringLiteral("proposed")) {
        // The amount reads back: Continue opens the payment stage.
        QVERIFY(click(frmCreateProposal.cmdContinue));
        QVERIFY(frmCreateProposal.fraPayments->isVisible());
    }
}

// An amount that was valid once can be spoiled by editing its formatted text. Continue has to read
// the box again and must not go on with the earlier value.
void ProposalTermsTest::unreadableAmountIsNotPassedOn() {
    QVERIFY(openTermsStage());
    QVERIFY(enterAmount(QStringLiteral("1234")));
    QVERIFY(click(frmCreateProposal.txtAmount));
    // Leaving the box has turned 1234 into $1,234.00. Home and Right put the caret behind the
    // dollar sign, so Delete takes the 1 and leaves a group mark with no digit before it.
    QVERIFY(pressKey(Qt::Key_Home));
    QVERIFY(pressKey(Qt::Key_Right));
    QVERIFY(pressKey(Qt::Key_Delete));
    QCOMPARE(frmCreateProposal.txtAmount->text(), QStringLiteral("$,234.00"));
    QVERIFY(click(frmCreateProposal.cmdContinue));

    // Only the first message is examined, so its title and text are what is pinned down, not how
    // many messages appear.
    QVERIFY(!fixture->desktop.messages.isEmpty());
    QCOMPARE(fixture->desktop.messages[0].title, QStringLiteral("Amount Error"));
    QCOMPARE(fixture->desktop.messages[0].text,
             QStringLiteral("\"$,234.00\" is not an amount.\r\nType the amount in digits, with one "
                            "decimal mark before the cents, for example 1250.50."));
    QVERIFY(frmCreateProposal.fraStart->isVisible());
    QVERIFY(!frmCreateProposal.fraPayments->isVisible());
    QVERIFY2(hasFocus(frmCreateProposal.txtAmount), qPrintable(focusName()));
    // The amount is checked before anything is written, so a rejected one leaves no working file
    // behind.
    QVERIFY(!fixture->exists(QStringLiteral("\\ProposalTemp.txt")));
}

void ProposalTermsTest::leavingTheAmountShowsCurrency() {
    QFETCH(QString, keys);
    QFETCH(QString, shownText);
    QVERIFY(openTermsStage());
    // Disabled at first, so the enabled state after the amount is entered is known to come from
    // the amount.
    QVERIFY(!frmCreateProposal.cmdContinue->isEnabled());
    QVERIFY(enterAmount(keys));
    QCOMPARE(frmCreateProposal.txtAmount->text(), shownText);
    QVERIFY(frmCreateProposal.cmdContinue->isEnabled());
    // A filled amount sends the focus on to Continue. An empty one lets Tab go to the days
    // instead, as leavingAnEmptyAmountChangesNothing shows.
    QVERIFY2(hasFocus(frmCreateProposal.cmdContinue), qPrintable(focusName()));
    QCOMPARE(fixture->desktop.messages.size(), 0);
}

void ProposalTermsTest::leavingAnEmptyAmountChangesNothing() {
    QVERIFY(openTermsStage());
    QVERIFY(click(frmCreateProposal.txtAmount));
    QVERIFY(pressTab());
    QCOMPARE(frmCreateProposal.txtAmount->text(), QString());
    QVERIFY(!frmCreateProposal.cmdContinue->isEnabled());
    QVERIFY2(hasFocus(frmCreateProposal.cboDays), qPrintable(focusName()));
}

// Whichever way the body is left in these rows, the focus ends in the amount box, even when the
// user clicked another control or went backwards.
void ProposalTermsTest::leavingTheBodyGoesToTheAmount_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Tab") << "tab";
    QTest::newRow("click on the days") << "days";
    QTest::newRow("Shift+Tab back towards Menu") << "backtab";
}

void ProposalTermsTest::leavingTheBodyGoesToTheAmount() {
    QFETCH(QString, how);
    QVERIFY(openTermsStage());
    QVERIFY(hasFocus(frmCreateProposal.txtBody));
    if (how == "tab") {
        QVERIFY(pressTab());
    } else if (how == "days") {
        // The click asks for the days but does not get them. Tests that want to fill in the days
        // therefore enter the amount first.
        QVERIFY(click(frmCreateProposal.cboDays));
    } else {
        QVERIFY(pressKey(Qt::Key_Backtab, Qt::ShiftModifier));
    }
    QVERIFY2(hasFocus(frmCreateProposal.txtAmount), qPrintable(focusName()));
}

// Ctrl+End changes no text, so it is the key press itself that enables Continue and not a change
// in the body.
void ProposalTermsTest::keyInTheBodyEnablesContinue() {
    QVERIFY(openTermsStage());
    QVERIFY(!frmCreateProposal.cmdContinue->isEnabled());
    QVERIFY(pressKey(Qt::Key_End, Qt::ControlModifier));
    QVERIFY(frmCreateProposal.cmdContinue->isEnabled());
    QCOMPARE(frmCreateProposal.txtBody->Text(), InitialBody);
}

// Typing in the body enables Continue although the amount is still empty, so Continue has to check
// for itself. It beeps, moves to the amount box and stops before the clause is added, which is why
// the body ends in "Roof." alone.
void ProposalTermsTest::continueWithoutAmountBeepsAndWritesNothing() {
    QVERIFY(openTermsStage());
    QVERIFY(typeKeys(QStringLiteral("Roof.")));
    QVERIFY(click(frmCreateProposal.cmdContinue));
    QCOMPARE(fixture->desktop.beeps, 1);
    QVERIFY2(hasFocus(frmCreateProposal.txtAmount), qPrintable(focusName()));
    QVERIFY(frmCreateProposal.fraStart->isVisible());
    QVERIFY(!frmCreateProposal.fraPayments->isVisible());
    QVERIFY(!fixture->exists(QStringLiteral("\\ProposalTemp.txt")));
    QCOMPARE(frmCreateProposal.txtBody->Text(), InitialBody + "Roof.");
}

void ProposalTermsTest::firstContinueWritesTheWorkingFile() {
    // An earlier, longer working file is replaced whole.
    fixture->writeFile(QStringLiteral("\\ProposalTemp.txt"), QByteArray(2000, 'z') + "\r\n");
    QVERIFY(openPaymentStage(QStringLiteral("100")));
    // Two empty lines separate the body from the clause. The last CR LF is added in the file only;
    // the text box ends with the clause itself.
    const QByteArray expected = "We hereby propose to furnish the materials and \r\n"
                                "perform the labor necessary for the completion of \r\n"
                                "\r\n"
                                "\r\n" +
                                Clause.toLatin1() + "\r\n";
    const QByteArray written = fixture->readFile(QStringLiteral("\\ProposalTemp.txt"));
    QCOMPARE(written, expected);
    const QList<QByteArray> lines = written.split('\n');
    // Splitting at the line feed leaves an empty sixth piece after the last line. Each of the
    // other pieces keeps its carriage return, hence 199 + 1 for the clause.
    QCOMPARE(lines.size(), 6); // five lines, each ended by CR LF
    QCOMPARE(lines[4].size(), 199 + 1);
    QCOMPARE(frmCreateProposal.txtBody->Text(), InitialBody + "\r\n\r\n" + Clause);
}

// The second Continue finds the clause already in the body and adds nothing, so going back and
// forth does not pile up copies. The file is written again with the same content.
void ProposalTermsTest::clauseIsAppendedOnce() {
    QVERIFY(openPaymentStage(QStringLiteral("100")));
    const QString firstBody = frmCreateProposal.txtBody->Text();
    QVERIFY(leaveWithMenuAndReturn());
    QCOMPARE(frmCreateProposal.txtBody->Text(), firstBody); // Menu keeps the body
    QVERIFY(enterAmount(QStringLiteral("200")));
    QVERIFY(click(frmCreateProposal.cmdContinue));
    QVERIFY(frmCreateProposal.fraPayments->isVisible());
    QCOMPARE(frmCreateProposal.txtBody->Text(), firstBody);
    QCOMPARE(fixture->readFile(QStringLiteral("\\ProposalTemp.txt")),
             firstBody.toLatin1() + "\r\n");
}

// The clause counts as present only if it occurs whole and with the same case. When it does not,
// the edited text stays where it is and a fresh copy goes below it.
void ProposalTermsTest::changedClauseGetsAFreshCopy_data() {
    QTest::addColumn<QString>("edit"); // keys typed at the end of the body, "\b" is Backspace
    QTest::addColumn<QString>("editedClause");
    QTest::addColumn<bool>("appended");
    QString lastLetterUpper = Clause;
    lastLetterUpper.back() = u'R';
    QString fullStop = Clause + ".";
    QString lastLetterChanged = Clause;
    lastLetterChanged.back() = u'x';
    // Backspace removes the final r and R takes its place. Only the case differs, which is enough
    // for a fresh copy.
    QTest::newRow("case of a letter") << "\bR" << lastLetterUpper << true;
    QTest::newRow("a letter") << "\bx" << lastLetterChanged << true;
    // The unchanged clause is still contained in the longer text, so it need not be the very end
    // of the body to be found.
    QTest::newRow("a full stop after it leaves it whole") << "." << fullStop << false;
}

void ProposalTermsTest::changedClauseGetsAFreshCopy() {
    QFETCH(QString, edit);
    QFETCH(QString, editedClause);
    QFETCH(bool, appended);
    QVERIFY(openPaymentStage(QStringLiteral("100")));
    QVERIFY(leaveWithMenuAndReturn());
    // Puts the caret behind the last letter of the clause, so that Backspace in the edit strikes
    // exactly that letter.
    QVERIFY(pressKey(Qt::Key_End, Qt::ControlModifier));
    QVERIFY(typeKeys(edit));
    QVERIFY(enterAmount(QStringLiteral("100")));
    QVERIFY(click(frmCreateProposal.cmdContinue));
    QVERIFY(frmCreateProposal.fraPayments->isVisible());
    const QString expected =
        InitialBody + "\r\n\r\n" + editedClause + (appended ? "\r\n\r\n" + Clause : "");
    QCOMPARE(frmCreateProposal.txtBody->Text(), expected);
    QCOMPARE(fixture->readFile(QStringLiteral("\\ProposalTemp.txt")), expected.toLatin1() + "\r\n");
}

// A lone point and a zero both become $0.00, and both count as an amount. Only an empty box keeps
// the payment stage closed.
void ProposalTermsTest::continueOpensThePaymentStage_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("amount");
    QTest::newRow("an amount") << "1000"
                               << "$1,000.00";
    QTest::newRow("a lone point") << "."
                                  << "$0.00";
    QTest::newRow("zero") << "0"
                          << "$0.00";
}

void ProposalTermsTest::continueOpensThePaymentStage() {
    QFETCH(QString, keys);
    QFETCH(QString, amount);
    QVERIFY(openPaymentStage(keys));
    QVERIFY(!frmCreateProposal.fraStart->isVisible());
    QVERIFY(frmCreateProposal.fraPaymentSchedule->isVisible());
    QCOMPARE(selectedPlan(), QStringLiteral("down"));
    QCOMPARE(frmCreateProposal.optDown->text(), QStringLiteral("Down Payment and Final Payment"));
    QCOMPARE(frmCreateProposal.cboPayments->currentText(), QStringLiteral("2"));
    // Two payments by default, so only the first two boxes show; the eight date captions exist
    // from the start and are empty.
    QCOMPARE(visiblePaymentBoxes(), (QList<int>{0, 1}));
    QCOMPARE(paymentTexts(2), (QStringList{"", ""}));
    QCOMPARE(dateCaptions(), QStringList(8, QString()));
    // The label array is longer than the eight dates: entries 8 and 9 are the column headings,
    // which code looping over the dates has to leave alone.
    QCOMPARE(frmCreateProposal.lblPaymentDate[8]->Caption(), QStringLiteral("Date"));
    QCOMPARE(frmCreateProposal.lblPaymentDate[9]->Caption(), QStringLiteral("Amount"));
    QCOMPARE(frmCreateProposal.Calendar1->Value(), december(15));
    QCOMPARE(frmCreateProposal.txtAmount->text(), amount);
    QCOMPARE(fixture->desktop.messages.size(), 0);
}

// Each row falls short by at least one date, and the last reaches the full eight payments with
// seven picked, so a check that looks only at the first few dates would be caught.
void ProposalTermsTest::paymentContinueNeedsEveryDate_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("datesPicked");
    QTest::newRow("two payments, none picked") << 2 << 0;
    QTest::newRow("two payments, one picked") << 2 << 1;
    QTest::newRow("three payments, two picked") << 3 << 2;
    QTest::newRow("eight payments, seven picked") << 8 << 7;
}

void ProposalTermsTest::paymentContinueNeedsEveryDate() {
    QFETCH(int, count);
    QFETCH(int, datesPicked);
    QVERIFY(openPaymentStage(QStringLiteral("1000")));
    // The stage opens with two payments already chosen, so those rows keep the default and the
    // others go through the list.
    if (count != 2)
        QVERIFY(chooseNumberOfPayments(count));
    // At most seven dates are picked, the 16th to the 22nd, so the clicks stay within one month.
    for (int i = 0; i < datesPicked; ++i)
        QVERIFY(clickCalendarDate(december(16 + i)));
    const QStringList datesBefore = dateCaptions();
    QVERIFY(click(frmCreateProposal.cmdContinue));
    QCOMPARE(fixture->desktop.messages.size(), 1);
    QCOMPARE(fixture->desktop.messages[0].text, QStringLiteral("Complete Selecting Payment Dates"));
    QCOMPARE(fixture->desktop.messages[0].title, QStringLiteral("Payment Dates Error"));
    // The dates are checked before the printer dialog opens. The user gets one message and keeps
    // the dates and the number of payments chosen so far.
    QCOMPARE(fixture->desktop.printerDialogs, 0);
    QVERIFY(frmCreateProposal.IsVisible());
    QVERIFY(frmCreateProposal.fraPayments->isVisible());
    QCOMPARE(dateCaptions(), datesBefore);
    QCOMPARE(frmCreateProposal.cboPayments->currentText(), QString::number(count));
}

void ProposalTermsTest::paymentContinuePrintsAndStartsAfresh_data() {
    QTest::addColumn<bool>("print");
    QTest::newRow("printer dialog cancelled") << false;
    QTest::newRow("printed") << true;
}

void ProposalTermsTest::paymentContinuePrintsAndStartsAfresh() {
    QFETCH(bool, print);
    // Created in both rows, so that the cancelled one can show that no page reached the device.
    printer = std::make_unique<RecordingPrinterDevice>();
    if (print) {
        fixture->desktop.printerAnswer = RecordingDesktop::PrinterAnswer::PrintToPdf;
        fixture->desktop.pdfPath = fixture->path(QStringLiteral("\\proposal.pdf"));
    }
    QVERIFY(openTermsStage());
    QVERIFY(typeKeys(QStringLiteral("Roof")));
    QVERIFY(enterAmount(QStringLiteral("1000")));
    QVERIFY(click(frmCreateProposal.cboDays));
    QVERIFY(pressKey(Qt::Key_A, Qt::ControlModifier));
    QVERIFY(typeKeys(QStringLiteral("45")));
    QVERIFY(click(frmCreateProposal.cmdContinue));
    QVERIFY(frmCreateProposal.fraPayments->isVisible());
    QVERIFY(clickCalendarDate(december(20)));
    QVERIFY(clickCalendarDate(january(5)));
    // The two payments add up to the proposed amount, 400 + 600 = 1000, and each has its date, so
    // no message stands between Continue and the printer dialog.
    QVERIFY(typeInPaymentBox(0, QStringLiteral("400")));
    QVERIFY(pressTab());
    QVERIFY(typeInPaymentBox(1, QStringLiteral("600")));
    QVERIFY(pressTab());
    QVERIFY(click(frmCreateProposal.cmdContinue));

    QCOMPARE(fixture->desktop.printerDialogs, 1);
    QCOMPARE(fixture->desktop.messages.size(), 0);
    // The dialog appears once in either row; only the confirmed one releases a page.
    QCOMPARE(printer->releasedPages.size(), print ? 1 : 0);
    // Whether the form is gone is asked only after settle(), not straight after the click.
    // Cancelling the dialog unloads it just as printing does.
    settle();
    QVERIFY(!frmCreateProposal.IsLoaded());
    QVERIFY(frmStartup.IsVisible());

    // Unlike the return from Menu, this opens a newly loaded form: the typed "Roof", the 45 days
    // and the payment plan are gone and the defaults are back.
    QVERIFY(openTermsStage());
    QCOMPARE(frmCreateProposal.txtBody->Text(), InitialBody);
    QCOMPARE(frmCreateProposal.cboDays->currentText(), QStringLiteral("30"));
    QVERIFY(!frmCreateProposal.cmdContinue->isEnabled());
    QCOMPARE(selectedPlan(), QString());
}

void ProposalTermsTest::daysTakeTypedText_data() {
    QTest::addColumn<QString>("keys");
    QTest::newRow("a number off the list") << "90";
    QTest::newRow("a word") << "ninety";
    QTest::newRow("a number on the list") << "45";
}

// The days box accepts free text as well as its list entries. What was typed is kept as it is,
// through Tab, Continue and the trip over Menu, with no message or correction even for a word.
void ProposalTermsTest::daysTakeTypedText() {
    QFETCH(QString, keys);
    QVERIFY(openTermsStage());
    QCOMPARE(frmCreateProposal.cboDays->currentText(), QStringLiteral("30"));
    QVERIFY(enterAmount(QStringLiteral("100")));
    QVERIFY(click(frmCreateProposal.cboDays));
    // Selects the default 30 so that the typed text replaces it; without this the keys would be
    // added to it.
    QVERIFY(pressKey(Qt::Key_A, Qt::ControlModifier));
    QVERIFY(typeKeys(keys));
    // Alt with a letter that is no access key types nothing here either.
    QVERIFY(pressKey(Qt::Key_Q, Qt::AltModifier));
    QVERIFY(pressTab());
    QCOMPARE(frmCreateProposal.cboDays->currentText(), keys);
    QVERIFY(click(frmCreateProposal.cmdContinue));
    QVERIFY(frmCreateProposal.fraPayments->isVisible());
    QVERIFY(leaveWithMenuAndReturn());
    QCOMPARE(frmCreateProposal.cboDays->currentText(), keys);
}

// The .moc include that follows is needed because the Q_OBJECT class is declared in a .cpp file;
// without it the class's meta-object code would be missing at link time.
LARKSPAN_TEST_MAIN(ProposalTermsTest)
#include "tst_proposal_terms.moc"
