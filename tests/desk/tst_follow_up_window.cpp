/*
 * Runs the follow-up steps against a book that is made anew for each test: init saves six
 * proposals, and the tests count on their numbers 1 to 6 and on the fixture's fixed day. Keys go
 * to the window or straight to a dialog, and the outcome is checked on screen, in TheBook() and in
 * the messages and questions that fixture->desktop collects. An answer to a modal dialog is set up
 * before the key that opens it. Buttons act a moment after their key, so the checks that follow
 * one wait with QTRY_ macros.
 */
#include "BookCsv.h"
#include "BookInUse.h"
#include "BookSamples.h"
#include "ProposalBook.h"
#include "ProposalSteps.h"
#include "TestSupport.h"
#include "WindowSteps.h"
#include "desk/FollowUpColours.h"
#include "desk/PaymentsDialog.h"
#include "desk/PaymentsDueDialog.h"
#include "desk/ProposalTableModel.h"
#include "desk/ProposalsWindow.h"
#include "desk/ReceiptDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <memory>

using namespace BookSamples;

// Following proposals up in the Proposals window, with the keys a user presses: where each
// stands and in which colour, marking it accepted, declined or open again, the money
// received and the payments due, and the book written out as CSV.
namespace {

constexpr int StatusColumn = ProposalTableModel::Status;
constexpr int CustomerColumn = ProposalTableModel::Customer;

// Today is 2026-12-15 (the fixture's). Each proposal valid for 30 days from its date.
Proposal standing(const QString& customer, const QDate& date, ProposalStatus status) {
    Proposal proposal = downAndFinal();
    proposal.customer.name = customer;
    proposal.date = date;
    proposal.status = status;
    // 500.00 fell due five days before the fixture's today and 1,000.00 falls due next month,
    // 1,500.00 in all. The receipt and payments due tests work their figures out from these two.
    proposal.payments = {{QDate(2026, 12, 10), Currency::fromCents(50000)},
                         {QDate(2027, 1, 15), Currency::fromCents(100000)}};
    return proposal;
}

// Needs an item in each cell of the column, as QTableWidget::item gives null for a cell that was
// never set.
QStringList tableTexts(const QTableWidget* table, int column) {
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts << table->item(row, column)->text();
    return texts;
}

} // namespace

// Qt Test calls init and cleanup around each test, and around each row of a test that has a _data
// function, so no row sees what another did to the book.
class FollowUpWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void showChoosesByWhereProposalsStand_data();
    void showChoosesByWhereProposalsStand();
    void markingKeepsTheStatusAndItsDay();
    void theContextMenuMarksToo();
    void paymentsOpenOnTheAcceptedProposal();
    void moneyReceivedIsKeptAndShown();
    void moneyReceivedStaysWithinTheRules();
    void moneyReceivedByMistakeIsTakenBack();
    void paymentsDueShowWhatIsLeft();
    void exportWritesTheBook();
    void statusColoursKeepTheirContrast_data();
    void statusColoursKeepTheirContrast();

private:
    // Held by pointer so that cleanup decides when it goes: after the window that works on its
    // book.
    std::unique_ptr<ProgramFixture> fixture;
};

void FollowUpWindowTest::init() {
    fixture = std::make_unique<ProgramFixture>();
    const QDate today = fixture->desktop.todayDate;
    // The order gives the numbers, and the dates give the standing. With 30 days of validity, 25
    // days ago leaves 5 days, inside the 7 of the expiring filter; 40 days ago ran out 10 days
    // back. Never Printed is just as old, but its status keeps it from counting as expired.
    const QList<Proposal> proposals{
        standing("Open Long", today, ProposalStatus::Printed),                      // 1
        standing("Open Soon", today.addDays(-25), ProposalStatus::Printed),         // 2
        standing("Ran Out", today.addDays(-40), ProposalStatus::Printed),           // 3
        standing("Said Yes", today.addDays(-10), ProposalStatus::Accepted),         // 4
        standing("Said No", today.addDays(-10), ProposalStatus::Declined),          // 5
        standing("Never Printed", today.addDays(-40), ProposalStatus::NotPrinted)}; // 6
    for (Proposal proposal : proposals)
        QVERIFY(TheBook().save(proposal).copyFollowed());
}

void FollowUpWindowTest::cleanup() {
    // The waits go first, as their answers capture locals of the test that has just ended by
    // reference. The window goes before the fixture, while the book it shows is still there. This
    // also tidies up after a test that stopped half-way.
    stopAnsweringDialogs();
    if (ProposalsWindow* window = ProposalsWindow::current())
        delete window;
    fixture.reset();
}

void FollowUpWindowTest::showChoosesByWhereProposalsStand_data() {
    // How many entries below the first one the filter lies: 0 leaves the list at all proposals, 5
    // reaches the expired ones.
    QTest::addColumn<int>("downPresses");
    QTest::addColumn<QStringList>("customers"); // newest first, as the table sorts
    QTest::newRow("all") << 0 << QStringList{"Never Printed", "Said No",   "Said Yes",
                                             "Ran Out",       "Open Soon", "Open Long"};
    // Ran Out has the same stored status, Printed, but is past its 30 days and so is missing here.
    // Never Printed shows up under no filter but the first.
    QTest::newRow("open") << 1 << QStringList{"Open Soon", "Open Long"};
    QTest::newRow("expiring within 7 days") << 2 << QStringList{"Open Soon"};
    QTest::newRow("accepted") << 3 << QStringList{"Said Yes"};
    QTest::newRow("declined") << 4 << QStringList{"Said No"};
    QTest::newRow("expired") << 5 << QStringList{"Ran Out"};
}

void FollowUpWindowTest::showChoosesByWhereProposalsStand() {
    QFETCH(int, downPresses);
    QFETCH(QStringList, customers);
    ProposalsWindow* window = openProposalsWindow();
    QVERIFY(window);
    QVERIFY(pressKey(Qt::Key_W, Qt::AltModifier));
    QVERIFY(hasFocus(window->cboShow));
    // Each press moves the closed combo box on by one entry and filters at once; no Return is
    // needed.
    for (int press = 0; press < downPresses; ++press)
        QVERIFY(pressKey(Qt::Key_Down));
    QCOMPARE(columnTexts(CustomerColumn), customers);
    // Unfiltered, the label gives the plain total; filtered, it gives shown of total, such as "2
    // of 6" for the open ones.
    QCOMPARE(window->lblCount->text(), downPresses == 0
                                           ? QStringLiteral("6 proposals")
                                           : QStringLiteral("%1 of 6").arg(customers.size()));
    // The search narrows what the filter shows.
    if (downPresses == 1) {
        // Only the open row goes on to search: it shows Open Soon and Open Long, so "long" has one
        // to drop and one to keep. The small l also shows that case does not matter.
        QVERIFY(pressKey(Qt::Key_S, Qt::AltModifier));
        QVERIFY(typeKeys("long"));
        QCOMPARE(columnTexts(CustomerColumn), QStringList{"Open Long"});
    }
}

void FollowUpWindowTest::markingKeepsTheStatusAndItsDay() {
    ProposalsWindow* window = openProposalsWindow();
    QVERIFY(window);
    QVERIFY(pressTab()); // the table, on the newest proposal
    QVERIFY(hasFocus(window->table));
    QVERIFY(pressKey(Qt::Key_End, Qt::ControlModifier)); // the oldest: Open Long, number 1
    QCOMPARE(cell(5, CustomerColumn), QStringLiteral("Open Long"));
    // The proposal is open, so there is nothing to reopen, and payments are for accepted proposals
    // only.
    QVERIFY(!window->cmdReopen->isEnabled());
    QVERIFY(!window->cmdPayments->isEnabled());

    // A button's access key clicks it the way a click does: a moment later.
    QVERIFY(pressKey(Qt::Key_A, Qt::AltModifier));
    QTRY_COMPARE(cell(5, StatusColumn), QStringLiteral("Accepted"));
    QCOMPARE(TheBook().load(1)->status, ProposalStatus::Accepted);
    QCOMPARE(TheBook().load(1)->statusDate, fixture->desktop.todayDate);
    QVERIFY(window->cmdPayments->isEnabled());
    QVERIFY(!window->cmdAccepted->isEnabled());

    // Declined straight from Accepted, without opening it again in between.
    QVERIFY(pressKey(Qt::Key_L, Qt::AltModifier));
    QTRY_COMPARE(cell(5, StatusColumn), QStringLiteral("Declined"));
    QVERIFY(pressKey(Qt::Key_N, Qt::AltModifier));
    QTRY_COMPARE(cell(5, StatusColumn), QStringLiteral("Open"));
    // Open is not a stored status: reopening puts back Printed and clears the day, so statusDate
    // is a null QDate again.
    QCOMPARE(TheBook().load(1)->status, ProposalStatus::Printed);
    QCOMPARE(TheBook().load(1)->statusDate, QDate());
    // The book is closed before its two files are read side by side. After three changes of status
    // the backup must hold the same proposals as the book.
    closeTheBook();
    QCOMPARE(everyProposal(fixture->path("\\Backup\\Proposals.db")),
             everyProposal(fixture->path("\\Proposals.db")));
}

void FollowUpWindowTest::theContextMenuMarksToo() {
    ProposalsWindow* window = openProposalsWindow();
    QVERIFY(window);
    QTableView* table = window->table;
    const QRect row = table->visualRect(table->model()->index(1, 0)); // Said No, number 5
    QMenu* menu = nullptr;
    // Queued before the event is sent, because a menu run with exec() keeps sendEvent from
    // returning until it closes; the timer then fires inside the menu's own event loop.
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY(QApplication::activePopupWidget());
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QTest::keyClick(menu, Qt::Key_Down); // Mark Accepted
        QTest::keyClick(menu, Qt::Key_Return);
    });
    // The position is in the viewport's coordinates, as visualRect gives them, so the event goes
    // to the viewport and not to the table.
    QContextMenuEvent event(QContextMenuEvent::Mouse, row.center(),
                            table->viewport()->mapToGlobal(row.center()));
    QApplication::sendEvent(table->viewport(), &event);
    QTRY_COMPARE(cell(1, StatusColumn), QStringLiteral("Accepted"));
    // A failed check inside the lambda only leaves the lambda. This one shows that the popup
    // really was a QMenu.
    QVERIFY(menu);
    QCOMPARE(TheBook().load(5)->status, ProposalStatus::Accepted);
}

// Pa&yments... opens on the current accepted proposal.
void FollowUpWindowTest::paymentsOpenOnTheAcceptedProposal() {
    ProposalsWindow* window = openProposalsWindow();
    QVERIFY(window);
    QVERIFY(pressTab());
    QVERIFY(!window->cmdPayments->isEnabled()); // number 6, not printed
    QVERIFY(pressKey(Qt::Key_Down));
    QVERIFY(pressKey(Qt::Key_Down)); // Said Yes, number 4
    QVERIFY(window->cmdPayments->isEnabled());
    QString title;
    // Set up before Alt+Y, as the dialog is modal. Escape closes it again, so that the window gets
    // control back.
    whenDialogOpens([&](QDialog* dialog) {
        title = dialog->windowTitle();
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    QVERIFY(pressKey(Qt::Key_Y, Qt::AltModifier));
    QTRY_COMPARE(title, QStringLiteral("Payments - Proposal 4 - Said Yes"));
}

// Money received against the down payment: a part of it, then more than is left of it,
// which is asked first and, answered No, keeps nothing.
void FollowUpWindowTest::moneyReceivedIsKeptAndShown() {
    PaymentsDialog payments(*TheBook().load(4), nullptr);
    activate(&payments);
    QVERIFY(payments.cmdRecord->hasFocus());
    // The first pass takes 200.00 off the 500.00 due and leaves 300.00. The second offers 400.00,
    // which is 100.00 too much, so the question comes up; answerYes is not set here, so the answer
    // is No.
    for (const QString& amount : {QStringLiteral("200"), QStringLiteral("400")}) {
        bool answered = false;
        // Matched by type, so that the poll waits for the receipt dialog and cannot take the
        // payments dialog for it.
        whenModalOpens([](QDialog* dialog) { return dynamic_cast<ReceiptDialog*>(dialog); },
                       [&](QDialog* dialog) {
                           auto* receipt = dynamic_cast<ReceiptDialog*>(dialog);
                           // The amount left is there, selected, to type over.
                           QVERIFY(receipt->txtAmount->hasFocus());
                           QCOMPARE(receipt->txtAmount->selectedText(), receipt->txtAmount->text());
                           QTest::keyClicks(receipt->txtAmount, amount);
                           QTest::keyClick(receipt->txtAmount, Qt::Key_Return);
                           // Reached only when the checks above passed: a failed one returns from
                           // the lambda, and the wait for `answered` below then fails the test.
                           // Should the receipt dialog still be up after the No, whenModalOpens
                           // rejects it.
                           answered = true;
                       });
        activate(&payments); // the offscreen platform gives it no activation back
        QTest::keyClick(&payments, Qt::Key_R, Qt::AltModifier);
        QTRY_VERIFY(answered);
        QTRY_VERIFY(!QApplication::activeModalWidget());
    }
    // Column 4 is what is left of each payment: 500.00 less 200.00, and the untouched 1,000.00.
    // The refused 400.00 shows in neither table.
    QCOMPARE(tableTexts(payments.tblPlan, 4), (QStringList{"$300.00", "$1,000.00"}));
    QCOMPARE(tableTexts(payments.tblReceived, 2), QStringList{"$200.00"});
    QCOMPARE(payments.lblLeft->text(), QStringLiteral("Left to receive: $1,300.00"));
    QCOMPARE(fixture->desktop.questions.size(), 1);
    QVERIFY2(fixture->desktop.questions[0].text.startsWith(
                 "$400.00 is more than the $300.00 still due on payment 1."),
             qPrintable(fixture->desktop.questions[0].text));
    // Payments count from 0 in a Receipt and from 1 in the texts, so this 0 is the "payment 1" of
    // the question.
    QCOMPARE(TheBook().receipts(4),
             (QList<Receipt>{{0, fixture->desktop.todayDate, Currency::fromCents(20000)}}));
}

// The day typed in the date box stays between the proposal's date and today (a year typed
// on does not run into 8202), and more than the price in all is refused with the reason.
void FollowUpWindowTest::moneyReceivedStaysWithinTheRules() {
    const Proposal proposal = *TheBook().load(4); // of 12/5/2026, $1,500.00 in all
    // Nothing has been received yet, so what is left is each payment in full: 500.00 and 1,000.00.
    QList<Currency> left;
    for (const Payment& payment : proposal.payments)
        left << *payment.amount;
    ReceiptDialog receipt(proposal, left, {}, fixture->desktop.todayDate, nullptr);
    activate(&receipt);
    QTest::keyClick(&receipt, Qt::Key_R, Qt::AltModifier);
    QVERIFY(receipt.dtpReceived->hasFocus());
    QTest::keyClick(receipt.dtpReceived, Qt::Key_Home);
    QTest::keyClicks(receipt.dtpReceived, "12/8/2026");
    QTest::keyClick(&receipt, Qt::Key_A, Qt::AltModifier);
    QVERIFY(receipt.txtAmount->hasFocus());
    // One cent over the price of 1,500.00, the smallest amount that must be refused.
    QTest::keyClicks(receipt.txtAmount, "1500.01");
    QTest::keyClick(receipt.txtAmount, Qt::Key_Return);
    // Only the limits are checked, not that the box took 12/8 exactly.
    QVERIFY(receipt.dtpReceived->date() >= proposal.date);
    QVERIFY(receipt.dtpReceived->date() <= fixture->desktop.todayDate);
    // Still empty after the refusal: the dialog gives out a receipt only once one has been
    // accepted.
    QVERIFY(!receipt.receipt());
    QCOMPARE(fixture->desktop.messages.size(), 1);
    QVERIFY2(fixture->desktop.messages[0].text.contains(
                 "1500.01 received would make more than the price of 1500.00"),
             qPrintable(fixture->desktop.messages[0].text));
    // Within the price, more than the payment is asked about, and Yes records it.
    fixture->desktop.answerYes = true;
    // The refused amount is still in the box; selecting it makes the typing replace it instead of
    // adding to it.
    receipt.txtAmount->selectAll();
    // Exactly the price, so it is allowed, but 1,000.00 more than the first payment's 500.00,
    // hence the question.
    QTest::keyClicks(receipt.txtAmount, "1500");
    QTest::keyClick(receipt.txtAmount, Qt::Key_Return);
    QVERIFY(receipt.receipt());
    // The whole amount stays one receipt; it is not split over the two payments.
    QCOMPARE(receipt.receipt()->amount, Currency::fromCents(150000));
}

// A receipt recorded by mistake is chosen in the list and taken back; the proposal's
// history keeps that it was.
void FollowUpWindowTest::moneyReceivedByMistakeIsTakenBack() {
    const QDate today = fixture->desktop.todayDate;
    // Two receipts of different size for the same payment on the same day, so that the amount
    // alone tells which one was taken back.
    for (qint64 cents : {20000, 5000})
        QVERIFY(TheBook().recordReceipt(4, {0, today, Currency::fromCents(cents)}).copyFollowed());
    PaymentsDialog payments(*TheBook().load(4), nullptr);
    activate(&payments);
    QVERIFY(!payments.cmdRemove->isEnabled());              // nothing chosen yet
    QTest::keyClick(&payments, Qt::Key_V, Qt::AltModifier); // to the list of money received
    QVERIFY(payments.tblReceived->hasFocus());
    QTest::keyClick(payments.tblReceived, Qt::Key_Down);
    QTest::keyClick(payments.tblReceived, Qt::Key_Space);
    QTRY_VERIFY(payments.cmdRemove->isEnabled());
    // Which row the keys end on is read here and not assumed; the checks below work for either.
    const int chosen = payments.tblReceived->currentRow();
    // Taking back asks first, and a No would keep the receipt.
    fixture->desktop.answerYes = true;
    QTest::keyClick(&payments, Qt::Key_T, Qt::AltModifier);
    QTRY_COMPARE(fixture->desktop.questions.size(), 1);
    QVERIFY2(fixture->desktop.questions[0].text.startsWith("Take back the"),
             qPrintable(fixture->desktop.questions[0].text));
    const QList<Receipt> kept = TheBook().receipts(4);
    QCOMPARE(kept.size(), 1);
    // The other one stays: with row 0 (200.00) chosen, 50.00 is left; with row 1, 200.00.
    QCOMPARE(kept[0].amount, Currency::fromCents(chosen == 0 ? 5000 : 20000));
    QCOMPARE(tableTexts(payments.tblReceived, 2).size(), 1);
    const QList<ProposalEvent> events = TheBook().events(4);
    // Recording the two receipts left no event of its own; only the taking back did.
    QCOMPARE(events.size(), 1);
    QCOMPARE(events[0].kind, ProposalEvent::Kind::ReceiptRemoved);
    // For row 0 this reads "200.00 received on 2026-12-15 for payment 1": no dollar sign, and the
    // day in ISO form whatever the screen uses.
    QCOMPARE(events[0].detail,
             QStringLiteral("%1 received on %2 for payment 1")
                 .arg(chosen == 0 ? "200.00" : "50.00", today.toString(Qt::ISODate)));
}

// File / Payments Due: what is left of the accepted proposal's payments, overdue marked,
// with the totals.
void FollowUpWindowTest::paymentsDueShowWhatIsLeft() {
    QVERIFY(TheBook()
                .recordReceipt(4, {0, fixture->desktop.todayDate, Currency::fromCents(20000)})
                .copyFollowed());
    ProposalsWindow* window = openProposalsWindow();
    QVERIFY(window);
    QStringList dueTexts;
    QString totals;
    whenDialogOpens([&](QDialog* dialog) {
        auto* due = dynamic_cast<PaymentsDueDialog*>(dialog);
        QVERIFY(due);
        // Each column becomes one string with its rows parted by bars, so four strings describe
        // the table.
        for (int column : {0, 1, 3, 4})
            dueTexts << tableTexts(due->tblDue, column).join(u'|');
        totals = due->lblTotals->text();
        QTest::keyClick(due, Qt::Key_Escape);
    });
    QVERIFY(pressKey(Qt::Key_F, Qt::AltModifier));
    // Looked up in this window's own menu bar, as the main menu has a mnuFile too.
    auto* fileMenu = window->menuBar->findChild<QMenu*>(QStringLiteral("mnuFile"));
    QVERIFY(fileMenu);
    QTRY_VERIFY(fileMenu->isVisible());
    QTest::keyClick(fileMenu, Qt::Key_D);
    // The totals are read last in the answer, so once they are there, dueTexts is complete.
    QTRY_VERIFY(!totals.isEmpty());
    // All six proposals carry these payments, but only number 4 is accepted, so it alone is
    // listed. 300.00 is left of the first payment, 5 days late on 12/15; the second is not late,
    // so its last cell is empty.
    QCOMPARE(dueTexts,
             (QStringList{"12/10/2026|1/15/2027", "4|4", "$300.00|$1,000.00", "5 days|"}));
    // Tuesday 15th: the week ends on Sunday the 20th, the month on the 31st.
    QCOMPARE(totals,
             QStringLiteral("Overdue: $300.00    Due this week: $0.00    Due this month: $0.00"));
}

void FollowUpWindowTest::exportWritesTheBook() {
    const QString path = fixture->path("\\exported.csv");
    // The path the desktop answers with when asked where to save, so no file dialog has to be
    // worked.
    fixture->desktop.saveAnswer = path;
    ProposalsWindow* window = openProposalsWindow();
    QVERIFY(window);
    QVERIFY(pressKey(Qt::Key_F, Qt::AltModifier));
    auto* fileMenu = window->menuBar->findChild<QMenu*>(QStringLiteral("mnuFile"));
    QTRY_VERIFY(fileMenu && fileMenu->isVisible());
    QTest::keyClick(fileMenu, Qt::Key_X);
    QTRY_COMPARE(fixture->desktop.messages.size(), 1);
    QVERIFY(fixture->desktop.messages[0].text.startsWith("The proposal book has been exported"));
    QCOMPARE(fixture->desktop.saveRequests.size(), 1);
    // The name put forward carries the fixture's day; the file itself goes to the path answered
    // above.
    QVERIFY(fixture->desktop.saveRequests[0].proposedPath.endsWith("Proposals 2026-12-15.csv"));
    QList<BookCsv::Record> records;
    QString error;
    QVERIFY(BookCsv::records(QString::fromUtf8(readTestFile(path)), records, error));
    QCOMPARE(records.size(), 7); // the header and six proposals
    QCOMPARE(records[0].fields, BookCsv::header());
    // The file runs from the oldest number up, unlike the table, so with the header at 0 record 3
    // is proposal 3. Forty days before 2026-12-15 is 2026-11-05, and the status is written as
    // "expired" although the book holds Printed.
    QCOMPARE(records[3].fields.mid(0, 5),
             (QStringList{"3", "2026-11-05", "expired", "", "Ran Out"}));
}

void FollowUpWindowTest::statusColoursKeepTheirContrast_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<int>("followUp");
    // Two palettes by four standings make eight rows. The standing travels as an int and is cast
    // back in the test.
    for (bool dark : {false, true})
        for (FollowUp followUp :
             {FollowUp::Accepted, FollowUp::Declined, FollowUp::Expired, FollowUp::PrintFailed})
            QTest::addRow("%s, %s", dark ? "dark" : "light", qPrintable(followUpName(followUp)))
                << dark << int(followUp);
}

// Each status colour reads at 4.5:1 or more on both kinds of table row, light and dark.
void FollowUpWindowTest::statusColoursKeepTheirContrast() {
    QFETCH(bool, dark);
    QFETCH(int, followUp);
    QPalette palette;
    // Both row colours are set by hand, so the result does not hang on the theme of the machine
    // that runs the test.
    if (dark) {
        palette.setColor(QPalette::Base, QColor(0x2b, 0x2b, 0x2b));
        palette.setColor(QPalette::AlternateBase, QColor(0x35, 0x35, 0x35));
    } else {
        palette.setColor(QPalette::Base, Qt::white);
        palette.setColor(QPalette::AlternateBase, QColor(0xf0, 0xf0, 0xf0));
    }
    const std::optional<QColor> colour = followUpColour(FollowUp(followUp), palette);
    // The colour is optional, and the loop below dereferences it, so a standing without one has to
    // stop the test here.
    QVERIFY(colour);
    // One colour has to serve both rows, as it is picked for the palette and not for the row it
    // lands on.
    for (QPalette::ColorRole role : {QPalette::Base, QPalette::AlternateBase})
        QVERIFY2(contrastRatio(*colour, palette.color(role)) >= 4.5,
                 qPrintable(QString::number(contrastRatio(*colour, palette.color(role)))));
}

// The moc include below is needed because a class with Q_OBJECT is defined in a .cpp file, and it
// has to come after that class.
LARKSPAN_TEST_MAIN(FollowUpWindowTest)
#include "tst_follow_up_window.moc"
