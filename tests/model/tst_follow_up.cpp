#include "BookSamples.h"
#include "ProposalBook.h"
#include "TestSupport.h"

#include <QApplication>
#include <memory>

using namespace BookSamples;

// Following a proposal up in the book: where it stands (open, expired, accepted ...), what
// happened to it since, the payments that fall due and the money received, and the texts
// kept for reuse; every one of them kept in the book's copy too.
namespace {

Currency cents(qint64 value) {
    return Currency::fromCents(value);
}

} // namespace

class FollowUpTest : public QObject {
    Q_OBJECT
private slots:
    void init() { fixture = std::make_unique<ProgramFixture>(); }
    void cleanup() { fixture.reset(); }

    void whereAProposalStands_data();
    void whereAProposalStands();
    void statusesAreKeptWithTheirDate();
    void eventsAreKeptInOrder();
    void paymentsDueLeaveOutWhatWasReceived_data();
    void paymentsDueLeaveOutWhatWasReceived();
    void dueTotalsByWeekAndMonth_data();
    void dueTotalsByWeekAndMonth();
    void dueTotalsNeverAddTwoCurrencies();
    void savedTextsRoundTripThroughTheCopy();
    void deletingAProposalTakesItsRecordsAlong();

private:
    QString bookPath() const { return fixture->path("\\Proposals.db"); }
    QString backupPath() const { return fixture->path("\\Backup\\Proposals.db"); }
    std::unique_ptr<ProposalBook> openBook() const {
        return std::make_unique<ProposalBook>(bookPath(), backupPath());
    }
    std::unique_ptr<ProgramFixture> fixture;
};

void FollowUpTest::whereAProposalStands_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("days");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("shown");
    // Made on 2026-12-15, valid for 30 days: through 2027-01-14.
    const QDate made(2026, 12, 15);
    QTest::newRow("printed, within its days")
        << int(ProposalStatus::Printed) << "30" << made.addDays(30) << "open";
    QTest::newRow("printed, the day after")
        << int(ProposalStatus::Printed) << "30" << made.addDays(31) << "expired";
    QTest::newRow("printed, days not a number: never expires")
        << int(ProposalStatus::Printed) << "thirty" << made.addDays(400) << "open";
    QTest::newRow("accepted, long after")
        << int(ProposalStatus::Accepted) << "30" << made.addDays(400) << "accepted";
    QTest::newRow("declined") << int(ProposalStatus::Declined) << "30" << made << "declined";
    QTest::newRow("not printed, long after")
        << int(ProposalStatus::NotPrinted) << "30" << made.addDays(400) << "not printed";
    QTest::newRow("print failed") << int(ProposalStatus::PrintFailed) << "30" << made
                                  << "print failed";
}

void FollowUpTest::whereAProposalStands() {
    QFETCH(int, status);
    QFETCH(QString, days);
    QFETCH(QDate, today);
    QFETCH(QString, shown);
    Proposal proposal = downAndFinal();
    proposal.status = ProposalStatus(status);
    proposal.validityDays = days;
    const FollowUp followUp = ProposalSummary::of(proposal).followUp(today);
    QCOMPARE(followUpName(followUp), shown);
    QCOMPARE(followUpFromName(shown), std::optional<FollowUp>(followUp));
}

void FollowUpTest::statusesAreKeptWithTheirDate() {
    auto book = openBook();
    Proposal proposal = downAndFinal();
    QVERIFY(book->save(proposal).copyFollowed());
    QVERIFY(book->setStatus(1, ProposalStatus::Accepted, QDate(2026, 12, 20)).copyFollowed());
    QCOMPARE(book->load(1)->status, ProposalStatus::Accepted);
    QCOMPARE(book->load(1)->statusDate, QDate(2026, 12, 20));
    QCOMPARE(book->list().first().statusDate, QDate(2026, 12, 20));
    // Back to open: no date is left behind.
    QVERIFY(book->setStatus(1, ProposalStatus::Printed, QDate(2026, 12, 21)).copyFollowed());
    QCOMPARE(book->load(1)->statusDate, QDate());
    QVERIFY(book->setStatus(1, ProposalStatus::Declined, QDate(2026, 12, 22)).copyFollowed());
    book.reset();
    QCOMPARE(everyProposal(backupPath()), everyProposal(bookPath()));
    QCOMPARE(everyProposal(backupPath()).first().statusDate, QDate(2026, 12, 22));
}

void FollowUpTest::eventsAreKeptInOrder() {
    auto book = openBook();
    Proposal first = downAndFinal(), second = inFull();
    QVERIFY(book->save(first).copyFollowed());
    QVERIFY(book->save(second).copyFollowed());
    const QList<ProposalEvent> events{
        {ProposalEvent::Kind::Reprint, QDate(2026, 12, 16), "Duplicate"},
        {ProposalEvent::Kind::Email, QDate(2026, 12, 17), {}},
        {ProposalEvent::Kind::Reprint, QDate(2026, 12, 18), "File Copy"}};
    for (const ProposalEvent& event : events)
        QVERIFY(book->recordEvent(1, event).copyFollowed());
    QCOMPARE(book->events(1), events);
    QCOMPARE(book->events(2), QList<ProposalEvent>());
    book.reset();
    // Reopened, the copy is found in step with the events in it.
    QCOMPARE(openBook()->takeOpeningNotice(), QString());
    ProposalBook copy(backupPath(), bookPath() + ".none", ProposalBook::Access::ReadOnly);
    QCOMPARE(copy.events(1), events);
}

void FollowUpTest::paymentsDueLeaveOutWhatWasReceived_data() {
    QTest::addColumn<QList<Receipt>>("received");
    QTest::addColumn<QList<qint64>>("leftCents"); // of the two payments still due
    // The plan: $500.00 on 2026-12-20 and $1,000.00 on 2027-01-15.
    QTest::newRow("nothing received") << QList<Receipt>{} << QList<qint64>{50000, 100000};
    QTest::newRow("the down payment in full")
        << QList<Receipt>{{0, QDate(2026, 12, 20), cents(50000)}} << QList<qint64>{100000};
    QTest::newRow("a part of the down payment")
        << QList<Receipt>{{0, QDate(2026, 12, 20), cents(20000)}} << QList<qint64>{30000, 100000};
    QTest::newRow("the down payment in two parts")
        << QList<Receipt>{{0, QDate(2026, 12, 20), cents(20000)},
                          {0, QDate(2026, 12, 28), cents(30000)}}
        << QList<qint64>{100000};
    QTest::newRow("everything") << QList<Receipt>{{0, QDate(2026, 12, 20), cents(50000)},
                                                  {1, QDate(2027, 1, 10), cents(100000)}}
                                << QList<qint64>{};
    QTest::newRow("more than due is received")
        << QList<Receipt>{{1, QDate(2027, 1, 10), cents(100001)}} << QList<qint64>{50000};
}

void FollowUpTest::paymentsDueLeaveOutWhatWasReceived() {
    QFETCH(QList<Receipt>, received);
    QFETCH(QList<qint64>, leftCents);
    fixture->desktop.todayDate = QDate(2027, 2, 1); // every receipt made by then
    auto book = openBook();
    Proposal accepted = downAndFinal(), open = downAndFinal();
    accepted.customer.name = "Pat\r\nDoe";
    QVERIFY(book->save(accepted).copyFollowed());
    QVERIFY(book->save(open).copyFollowed());
    QVERIFY(book->setStatus(1, ProposalStatus::Accepted, QDate(2026, 12, 16)).copyFollowed());
    for (const Receipt& receipt : received)
        QVERIFY(book->recordReceipt(1, receipt).copyFollowed());
    QCOMPARE(book->receipts(1), received);

    const QList<DuePayment> due = book->paymentsDue();
    QList<qint64> left;
    for (const DuePayment& payment : due) {
        QCOMPARE(payment.number, 1); // only the accepted proposal's payments fall due
        QCOMPARE(payment.customer, QStringLiteral("Pat Doe"));
        left << payment.left().cents();
    }
    QCOMPARE(left, leftCents);
    book.reset();
    QCOMPARE(openBook()->takeOpeningNotice(), QString()); // the copy took every receipt
}

void FollowUpTest::dueTotalsByWeekAndMonth_data() {
    QTest::addColumn<QDate>("today");
    QTest::addColumn<qint64>("overdue");
    QTest::addColumn<qint64>("thisWeek");
    QTest::addColumn<qint64>("thisMonth");
    // $100 due Mon 2026-12-14, $200 Sun 2026-12-20, $400 Thu 2026-12-31, $800 2027-01-04.
    QTest::newRow("Tuesday 15th") << QDate(2026, 12, 15) << qint64(10000) << qint64(20000)
                                  << qint64(60000);
    QTest::newRow("Monday 14th, the first is due today")
        << QDate(2026, 12, 14) << qint64(0) << qint64(30000) << qint64(70000);
    QTest::newRow("Monday 21st") << QDate(2026, 12, 21) << qint64(30000) << qint64(0)
                                 << qint64(40000);
    QTest::newRow("New Year's Day")
        << QDate(2027, 1, 1) << qint64(70000) << qint64(0) << qint64(80000);
}

void FollowUpTest::dueTotalsByWeekAndMonth() {
    QFETCH(QDate, today);
    QFETCH(qint64, overdue);
    QFETCH(qint64, thisWeek);
    QFETCH(qint64, thisMonth);
    QList<DuePayment> payments;
    const QList<std::pair<QDate, qint64>> plan{{QDate(2026, 12, 14), 10000},
                                               {QDate(2026, 12, 20), 20000},
                                               {QDate(2026, 12, 31), 40000},
                                               {QDate(2027, 1, 4), 80000}};
    for (const auto& [due, amount] : plan) {
        DuePayment payment;
        payment.due = due;
        payment.amount = cents(amount);
        payments << payment;
    }
    const QList<DueTotals> all = dueTotals(payments, today);
    QCOMPARE(all.size(), 1);
    const DueTotals& totals = all.first();
    QCOMPARE(totals.currency, "USD");
    QCOMPARE(totals.overdue.cents(), overdue);
    QCOMPARE(totals.thisWeek.cents(), thisWeek);
    QCOMPARE(totals.thisMonth.cents(), thisMonth);
}

void FollowUpTest::savedTextsRoundTripThroughTheCopy() {
    auto book = openBook();
    const ProposalBook::SavedText roof{"Roof", "Tear-off and new shingles.\r\nAll debris hauled."};
    const ProposalBook::SavedText fence{"Fence",
                                        "Cedar, six feet, \"dog-eared\" pickets; ünïcode."};
    QVERIFY(book->saveText(roof).copyFollowed());
    QVERIFY(book->saveText(fence).copyFollowed());
    QCOMPARE(book->savedTexts(), (QList<ProposalBook::SavedText>{fence, roof}));
    // Saving under a name that is there replaces the text; renaming onto a taken name fails.
    const ProposalBook::SavedText newRoof{"Roof", "Metal roof."};
    QVERIFY(book->saveText(newRoof).copyFollowed());
    QCOMPARE(book->renameText("Roof", "Fence"), std::nullopt);
    const std::optional<BookChange> renamed = book->renameText("Roof", "Metal roof");
    QVERIFY(renamed && renamed->copyFollowed());
    QVERIFY(book->removeText("Fence").copyFollowed());
    const QList<ProposalBook::SavedText> left{{"Metal roof", "Metal roof."}};
    QCOMPARE(book->savedTexts(), left);
    book.reset();
    QCOMPARE(openBook()->takeOpeningNotice(), QString());
    ProposalBook copy(backupPath(), bookPath() + ".none", ProposalBook::Access::ReadOnly);
    QCOMPARE(copy.savedTexts(), left);
}

void FollowUpTest::deletingAProposalTakesItsRecordsAlong() {
    fixture->desktop.todayDate = QDate(2026, 12, 20);
    auto book = openBook();
    Proposal proposal = downAndFinal();
    QVERIFY(book->save(proposal).copyFollowed());
    QVERIFY(book->setStatus(1, ProposalStatus::Accepted, QDate(2026, 12, 16)).copyFollowed());
    QVERIFY(book->recordEvent(1, {ProposalEvent::Kind::Reprint, QDate(2026, 12, 16), "Duplicate"})
                .copyFollowed());
    QVERIFY(book->recordReceipt(1, {0, QDate(2026, 12, 20), cents(100)}).copyFollowed());
    QVERIFY(book->remove(1).copyFollowed());
    QCOMPARE(book->events(1), QList<ProposalEvent>());
    QCOMPARE(book->receipts(1), QList<Receipt>());
    QVERIFY(book->paymentsDue().isEmpty());
}

// "500,00 €" made under a German locale and "£1,234.50" under a British one are told in
// their own currencies beside the dollars of this computer, never added to them.
void FollowUpTest::dueTotalsNeverAddTwoCurrencies() {
    const QDate today(2026, 12, 15);
    QList<DuePayment> payments;
    const QList<std::pair<QString, qint64>> pages{
        {"de_DE", 50000}, {"en_GB", 123450}, {"", 10000}, {"en_US", 20000}, {"fr_FR", 700}};
    for (const auto& [locale, amount] : pages) {
        DuePayment payment;
        payment.locale = locale;
        payment.due = today.addDays(2);
        payment.amount = cents(amount);
        payments << payment;
    }
    QList<std::pair<QString, qint64>> week;
    for (const DueTotals& totals : dueTotals(payments, today))
        week.append({totals.currency, totals.thisWeek.cents()});
    QCOMPARE(week,
             (QList<std::pair<QString, qint64>>{{"USD", 30000}, {"EUR", 50700}, {"GBP", 123450}}));
}

LARKSPAN_TEST_MAIN(FollowUpTest)
#include "tst_follow_up.moc"
