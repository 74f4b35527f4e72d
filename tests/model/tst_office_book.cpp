#include "BookInUse.h"
#include "BookSamples.h"
#include "BookTool.h"
#include "ProposalBook.h"
#include "RuntimeError.h"
#include "TestSupport.h"
#include "ThrowawayServer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <functional>
#include <memory>

using namespace BookSamples;

// The office book on a PostgreSQL server of the test's own: its tables set up at the first
// connection, numbers that never meet when estimators keep proposals at once, the others'
// changes heard, an outage that loses nothing, and failures said in plain words.
class OfficeBookTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { server.reset(); }
    void init();
    void cleanup();

    void theBookIsSetUpOnlyWhenAsked();
    void aBookOfANewerLarkspanIsRefused();
    void everyRecordRoundTrips();
    void twoEstimatorsAtOnceGetDistinctNumbers();
    void aDeletedNumberIsNotGivenAgain();
    void importKeepsFreeNumbersAndRenumbersTakenOnes();
    void anotherEstimatorsChangeIsHeard();
    void anOutageKeepsProposalsHereUntilTheServerIsBack();
    void aProposalAlreadyMovedIsNotKeptTwice();
    void aRefusedPasswordKeepsProposalsHereToo();
    void anEstimatorWithDataRightsOnlyKeepsProposals();
    void aSaveTheServerRefusesIsKeptHere();
    void aDatabaseMadeAnewGoesOnAboveTheNumbersGiven();
    void readingMakesNothingOnTheServer();
    void whileAwayOnlyWhatWasKeptHereIsChanged();
    void aPageNumberedWhileAwayIsTheOfficesOwn();
    void withNoReservedNumberLeftThePageIsNumberedProvisionally();
    void aLockHeldByAColleagueIsToldWithinSeconds();
    void aServerProcessThatStopsIsGivenUp();
    void aLongWorkThatGoesOnIsNotGivenUp();
    void whoChangedWhatIsRecordedByTheServer();
    void connectionFailuresAreSaidPlainly_data();
    void connectionFailuresAreSaidPlainly();
    void addressesReadAndWritten_data();
    void addressesReadAndWritten();

private:
    std::unique_ptr<ThrowawayServer> server;
    std::unique_ptr<ProgramFixture> fixture;
};

void OfficeBookTest::initTestCase() {
    server = std::make_unique<ThrowawayServer>();
    if (!server->skipReason().isEmpty())
        QSKIP(qPrintable(server->skipReason()));
    QVERIFY2(server->isRunning(), "the throw-away PostgreSQL server did not start");
}

void OfficeBookTest::init() {
    fixture = std::make_unique<ProgramFixture>();
    SetOfficeRetrySeconds(0);
    SetOfficeReservedNumbers(0); // numbers from 1, as the tests count them
}

void OfficeBookTest::cleanup() {
    closeTheBook();
    fixture.reset();
    qunsetenv("PGPASSWORD");
    qunsetenv("PGPASSFILE");
    if (!server->isRunning())
        QVERIFY(server->start());
}

// The book's tables are made only when its owner asks (Set Up Office Book, --setup-office):
// using a database without them, or with those of an earlier Larkspan, makes nothing and
// says who sets the book up and how.
namespace {
// Fails where the database holds any of the book's tables or its numbers.
const QString NothingMade = QStringLiteral(
    "DO $$BEGIN IF to_regclass('proposals') IS NOT NULL OR to_regclass('book_schema') IS NOT "
    "NULL OR to_regclass('proposal_numbers') IS NOT NULL THEN RAISE 'the book was made'; "
    "END IF; END$$");
} // namespace

void OfficeBookTest::theBookIsSetUpOnlyWhenAsked() {
    const ServerBook::ServerAddress address = server->newDatabase(ThrowawayServer::Book::None);
    auto refusedSaying = [&](const QString& said) {
        try {
            ProposalBook using_(address);
            QFAIL("the office book was used before it was set up");
        } catch (const RuntimeError& failure) {
            QVERIFY2(failure.description().contains(said) &&
                         failure.description().contains("larkspan --setup-office"),
                     qPrintable(failure.description()));
        }
    };
    refusedSaying("there is no office book yet in the database");
    QVERIFY(server->run(NothingMade, address.database));
    {
        ProposalBook first(address, ProposalBook::Access::SetUp);
        QVERIFY(first.isOnServer());
        QVERIFY2(first.takeOpeningNotice().contains("has been set up"), "setting up is told");
        QCOMPARE(first.nextNumber(), 1);
    }
    {
        ProposalBook again(address, ProposalBook::Access::SetUp);
        QVERIFY(again.takeOpeningNotice().contains("nothing was changed"));
    }
    // Up to date: used without a word.
    {
        ProposalBook used(address);
        QCOMPARE(used.takeOpeningNotice(), QString());
        QVERIFY(used.list().isEmpty());
    }
    // A book made before the later indexes is refused until it is set up again, which adds
    // them and says so.
    QVERIFY(server->run("DROP INDEX proposals_customer", address.database));
    QVERIFY(server->run("UPDATE book_schema SET version = 1", address.database));
    refusedSaying("was made by an earlier Larkspan");
    ProposalBook older(address, ProposalBook::Access::SetUp);
    QVERIFY(older.takeOpeningNotice().contains("brought up to date"));
    QVERIFY(server->run("SELECT 'proposals_customer'::regclass", address.database));
}

void OfficeBookTest::aBookOfANewerLarkspanIsRefused() {
    const ServerBook::ServerAddress address = server->newDatabase();
    { ProposalBook made(address); }
    QVERIFY(server->run("UPDATE book_schema SET version = 99", address.database));
    try {
        ProposalBook newer(address);
        QFAIL("a book of a newer Larkspan was used");
    } catch (const RuntimeError& failure) {
        QVERIFY2(failure.description().contains("newer Larkspan"),
                 qPrintable(failure.description()));
    }
}

// What the book keeps on this computer it keeps on the server alike.
void OfficeBookTest::everyRecordRoundTrips() {
    fixture->desktop.todayDate = QDate(2026, 12, 22); // the money below came in by then
    ProposalBook book(server->newDatabase());
    QList<Proposal> kept;
    for (Proposal proposal : {downAndFinal(), inFull(), eightPayments(), nonLatin(), emptySlot()}) {
        QVERIFY(book.save(proposal).copyFollowed());
        kept << proposal;
    }
    QCOMPARE(kept.first().number, 1);
    QCOMPARE(kept.last().number, 5);
    for (const Proposal& proposal : kept)
        QCOMPARE(book.load(proposal.number), std::optional<Proposal>(proposal));
    // Replacing keeps the number.
    Proposal changed = kept[1];
    changed.body = QStringLiteral("Changed text");
    QVERIFY(book.save(changed).copyFollowed());
    QCOMPARE(changed.number, kept[1].number);
    QCOMPARE(book.load(changed.number)->body, QStringLiteral("Changed text"));

    QVERIFY(book.setStatus(1, ProposalStatus::Accepted, QDate(2026, 12, 20)).copyFollowed());
    QVERIFY(
        book.recordReceipt(1, {0, QDate(2026, 12, 21), Currency::fromCents(1000)}).copyFollowed());
    QVERIFY(
        book.recordEvent(1, {ProposalEvent::Kind::Email, QDate(2026, 12, 22), {}}).copyFollowed());
    QCOMPARE(book.load(1)->status, ProposalStatus::Accepted);
    QCOMPARE(book.receipts(1).size(), 1);
    QCOMPARE(book.events(1).size(), 1);
    QVERIFY(!book.paymentsDue().isEmpty());
    QVERIFY(!book.customers().isEmpty());
    QCOMPARE(book.list(ProposalSearch(kept[3].customer.name.left(4))).size(), 1);

    QVERIFY(book.saveText({"Warranty", "Ten years on labour."}).copyFollowed());
    QVERIFY(book.saveText({"Warranty", "Twelve years."}).copyFollowed());
    QCOMPARE(book.savedTexts(), (QList<ProposalBook::SavedText>{{"Warranty", "Twelve years."}}));
    QVERIFY(book.renameText("Warranty", "Guarantee").has_value());
    QVERIFY(book.removeText("Guarantee").copyFollowed());
    QVERIFY(book.savedTexts().isEmpty());
    QVERIFY(book.remove(2).copyFollowed());
    QCOMPARE(book.load(2), std::nullopt);
}

// Two estimators keep 500 proposals each at the same moment, each in a process of its own.
void OfficeBookTest::twoEstimatorsAtOnceGetDistinctNumbers() {
    const ServerBook::ServerAddress address = server->newDatabase();
    { ProposalBook made(address); } // set up before the race, as the first start would
    QProcess first, second;
    for (QProcess* estimator : {&first, &second})
        estimator->start(BookToolPath(), {"save-office", address.uri(), "500"});
    QList<int> numbers;
    for (QProcess* estimator : {&first, &second}) {
        QVERIFY(estimator->waitForFinished(120000));
        QCOMPARE(estimator->exitCode(), 0);
        for (const QByteArray& line : estimator->readAllStandardOutput().split('\n'))
            if (line.startsWith("kept "))
                numbers << line.mid(5).toInt();
        QCOMPARE(QString::fromUtf8(estimator->readAllStandardError()), QString());
    }
    QCOMPARE(numbers.size(), 1000);
    const QSet<int> distinct(numbers.begin(), numbers.end());
    QCOMPARE(distinct.size(), 1000);
    ProposalBook book(address);
    QCOMPARE(book.list().size(), 1000);
}

void OfficeBookTest::aDeletedNumberIsNotGivenAgain() {
    ProposalBook book(server->newDatabase());
    Proposal first = downAndFinal(), second = inFull(), third = inFull();
    QVERIFY(book.save(first).copyFollowed());
    QVERIFY(book.save(second).copyFollowed());
    QVERIFY(book.remove(second.number).copyFollowed());
    QVERIFY(book.save(third).copyFollowed());
    QCOMPARE(third.number, 3);
}

// Copying this computer's book to the server: numbers free on the server are kept, taken
// ones get the server's next, and new proposals come after them all.
void OfficeBookTest::importKeepsFreeNumbersAndRenumbersTakenOnes() {
    ProposalBook book(server->newDatabase());
    Proposal there = downAndFinal();
    QVERIFY(book.save(there).copyFollowed()); // 1
    QList<ImportedProposal> rows;
    for (int number : {1, 7, 3}) {
        Proposal proposal = inFull();
        proposal.number = number;
        rows.append({proposal, {}, {{ProposalEvent::Kind::Reprint, QDate(2026, 12, 16), "Copy"}}});
    }
    QVERIFY(book.importProposals(rows, {{"Terms", "Net 30."}}).copyFollowed());
    QCOMPARE(rows[0].proposal.number, 8);
    QCOMPARE(rows[1].proposal.number, 7);
    QCOMPARE(rows[2].proposal.number, 3);
    QCOMPARE(book.events(7).size(), 1);
    QCOMPARE(book.savedTexts().size(), 1);
    Proposal next = downAndFinal();
    QVERIFY(book.save(next).copyFollowed());
    QCOMPARE(next.number, 9);
}

void OfficeBookTest::anotherEstimatorsChangeIsHeard() {
    const ServerBook::ServerAddress address = server->newDatabase();
    ProposalBook mine(address), theirs(address);
    QSqlDriver* notifier = mine.changeNotifier();
    QVERIFY(notifier);
    QSignalSpy heard(notifier, &QSqlDriver::notification);
    Proposal proposal = downAndFinal();
    QVERIFY(theirs.save(proposal).copyFollowed());
    QTRY_VERIFY(!heard.isEmpty());
    QCOMPARE(heard.first().at(1).value<QSqlDriver::NotificationSource>(), QSqlDriver::OtherSource);
    QCOMPARE(mine.list().size(), 1);
}

// The server goes away in the middle of the day: what is printed then is kept on this
// computer, marked waiting, and moves to the office book under its next number once the
// server is back; it is in one book at a time, never lost.
void OfficeBookTest::anOutageKeepsProposalsHereUntilTheServerIsBack() {
    const ServerBook::ServerAddress address = server->newDatabase();
    SetConfiguredServer(address);
    QCOMPARE(ConfiguredServer(), std::optional(address));
    Proposal before = downAndFinal();
    BookChange change;
    QVERIFY(KeepInTheBook(before, change).isOnServer());
    QCOMPARE(before.number, 1);

    QVERIFY(server->stop());
    Proposal during = inFull();
    ProposalBook& here = KeepInTheBook(during, change);
    QVERIFY(!here.isOnServer());
    const QString told = here.takeOpeningNotice();
    QVERIFY2(told.contains(address.uri()) && told.contains("waiting for the office book"),
             qPrintable(told));
    QCOMPARE(here.waitingForOffice(), QList<int>{during.number});
    // Told once: the next proposal goes the same way without a word.
    Proposal alsoDuring = eightPayments();
    QVERIFY(!KeepInTheBook(alsoDuring, change).isOnServer());
    QCOMPARE(TheBook().takeOpeningNotice(), QString());
    QCOMPARE(TheBook().waitingForOffice().size(), 2);

    QVERIFY(server->start());
    ProposalBook& office = TheBook();
    QVERIFY(office.isOnServer());
    const QString moved = office.takeOpeningNotice();
    QVERIFY2(moved.contains(QStringLiteral("proposal %1 is now proposal 2").arg(during.number)),
             qPrintable(moved));
    QCOMPARE(office.list().size(), 3);
    QCOMPARE(office.load(2)->body, during.body);
    QCOMPARE(office.load(3)->payments, alsoDuring.payments);
    // Gone from this computer's book, so it is kept once.
    ProposalBook local(ProposalBook::defaultPath(), ProposalBook::defaultBackupPath());
    QVERIFY(local.list().isEmpty());
    QVERIFY(local.waitingForOffice().isEmpty());
}

// The end came after the office book took a waiting proposal and before this computer's
// book let it go (or a save reached the server and its answer never came back): the next
// move finds it there and keeps it once.
void OfficeBookTest::aProposalAlreadyMovedIsNotKeptTwice() {
    const ServerBook::ServerAddress address = server->newDatabase();
    SetConfiguredServer(address);
    QVERIFY(server->stop());
    Proposal waiting = inFull();
    BookChange change;
    QVERIFY(!KeepInTheBook(waiting, change).isOnServer());
    closeTheBook();
    QVERIFY(server->start());
    {
        ProposalBook office(address);
        Proposal alreadyThere = waiting;
        alreadyThere.number = 0;
        QVERIFY(office.save(alreadyThere).copyFollowed());
        QCOMPARE(alreadyThere.number, 1);
    }
    ProposalBook& office = TheBook();
    QVERIFY(office.isOnServer());
    QVERIFY2(office.takeOpeningNotice().contains(
                 QStringLiteral("proposal %1 is now proposal 1").arg(waiting.number)),
             "the number it has in the office book is told");
    QCOMPARE(office.count(), 1);
    ProposalBook local(ProposalBook::defaultPath(), ProposalBook::defaultBackupPath());
    QCOMPARE(local.count(), 0);
}

// A server that answers but refuses the password is told as it is, and what is printed
// meanwhile waits on this computer as it would for a server that does not answer.
void OfficeBookTest::aRefusedPasswordKeepsProposalsHereToo() {
    const QString database = server->newDatabase().database;
    QVERIFY(server->run("GRANT ALL ON ALL TABLES IN SCHEMA public TO estimator", database));
    QVERIFY(server->run("GRANT ALL ON ALL SEQUENCES IN SCHEMA public TO estimator", database));
    const ServerBook::ServerAddress address = server->address(database, "estimator");
    qputenv("PGPASSFILE", "/nonexistent");
    qputenv("PGPASSWORD", "wrong");
    SetConfiguredServer(address);
    Proposal proposal = downAndFinal();
    BookChange change;
    ProposalBook& here = KeepInTheBook(proposal, change);
    QVERIFY(!here.isOnServer());
    const QString told = here.takeOpeningNotice();
    QVERIFY2(told.contains("refused the password of user estimator"), qPrintable(told));
    QCOMPARE(here.waitingForOffice(), QList<int>{proposal.number});
    // The right password: the proposal moves, under the estimator's own user.
    qputenv("PGPASSWORD", "secret");
    QVERIFY(TheBook().isOnServer());
    QCOMPARE(TheBook().count(), 1);
}

namespace {
// The book's tables, set up by the owner, opened to the estimators' data rights alone.
bool grantDataRights(const ThrowawayServer& server, const QString& database) {
    return server.run("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO "
                      "estimator",
                      database) &&
           server.run("GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA public TO estimator",
                      database) &&
           server.run("REVOKE INSERT, UPDATE, DELETE, TRUNCATE ON proposal_changes FROM estimator",
                      database);
}
} // namespace

// An estimator who may read and write the book's rows but not change its tables (not their
// owner) keeps and reads proposals: an ordinary connection makes nothing.
void OfficeBookTest::anEstimatorWithDataRightsOnlyKeepsProposals() {
    const ServerBook::ServerAddress owner = server->newDatabase(ThrowawayServer::Book::None);
    QVERIFY(server->run("GRANT CONNECT ON DATABASE " + owner.database + " TO estimator"));
    qputenv("PGPASSFILE", "/nonexistent");
    qputenv("PGPASSWORD", "secret");
    // Setting up is the owner's: an estimator is refused, and nothing is made.
    try {
        ProposalBook setUp(server->address(owner.database, "estimator"),
                           ProposalBook::Access::SetUp);
        QFAIL("an estimator set the book up");
    } catch (const RuntimeError& failure) {
        QVERIFY2(failure.description().contains("cannot be set up"),
                 qPrintable(failure.description()));
    }
    QVERIFY(server->run(NothingMade, owner.database));
    { ProposalBook setUp(owner, ProposalBook::Access::SetUp); }
    QVERIFY(grantDataRights(*server, owner.database));
    ProposalBook book(server->address(owner.database, "estimator"));
    Proposal proposal = downAndFinal();
    QVERIFY(book.save(proposal).copyFollowed());
    QCOMPARE(proposal.number, 1);
    QCOMPARE(book.count(), 1);
    QCOMPARE(book.takeOpeningNotice(), QString());
}

// The office book answers but refuses the save (the estimator's right to add proposals taken
// away): nothing typed is lost. This computer's book keeps it, waiting, and says why; once the
// right is back, it moves into the office book.
void OfficeBookTest::aSaveTheServerRefusesIsKeptHere() {
    const ServerBook::ServerAddress owner = server->newDatabase();
    QVERIFY(grantDataRights(*server, owner.database));
    QVERIFY(server->run("REVOKE INSERT ON proposals FROM estimator", owner.database));
    qputenv("PGPASSFILE", "/nonexistent");
    qputenv("PGPASSWORD", "secret");
    SetConfiguredServer(server->address(owner.database, "estimator"));
    QVERIFY(TheBook().isOnServer());
    Proposal proposal = downAndFinal();
    BookChange change;
    ProposalBook& here = KeepInTheBook(proposal, change);
    QVERIFY(!here.isOnServer());
    QVERIFY(proposal.number > 0);
    const QString told = here.takeOpeningNotice();
    QVERIFY2(told.contains("may not use the book's tables") &&
                 told.contains("kept on this computer, waiting"),
             qPrintable(told));
    QCOMPARE(here.waitingForOffice(), QList<int>{proposal.number});
    QVERIFY(server->run("GRANT INSERT ON proposals TO estimator", owner.database));
    QVERIFY(TheBook().isOnServer());
    QCOMPARE(TheBook().count(), 1);
    QCOMPARE(TheBook().list().first().customer.name, proposal.customer.name);
}

// The office's database dropped and made again (or restored from an older backup): the
// numbers this computer saw given there are not given again; the user is told.
void OfficeBookTest::aDatabaseMadeAnewGoesOnAboveTheNumbersGiven() {
    const ServerBook::ServerAddress address = server->newDatabase();
    SetConfiguredServer(address);
    for (int i = 0; i < 3; ++i) {
        Proposal proposal = downAndFinal();
        proposal.customer.name = QStringLiteral("Customer %1").arg(i + 1);
        BookChange change;
        QVERIFY(KeepInTheBook(proposal, change).isOnServer());
    }
    closeTheBook();
    QVERIFY(server->run(QStringLiteral("DROP DATABASE %1").arg(address.database)));
    QVERIFY(server->createDatabase(address.database));
    // Made anew, the database has no book until its owner sets it up: meanwhile a proposal
    // waits here, as in any time away.
    Proposal next = inFull();
    BookChange change;
    ProposalBook& here = KeepInTheBook(next, change);
    QVERIFY(!here.isOnServer());
    QVERIFY2(here.takeOpeningNotice().contains("there is no office book yet"),
             "the way on is told");
    { ProposalBook setUp(address, ProposalBook::Access::SetUp); }
    ProposalBook& office = TheBook();
    QVERIFY(office.isOnServer());
    const QString told = office.takeOpeningNotice();
    QVERIFY2(told.contains("Its numbers go on from 4"), qPrintable(told));
    QCOMPARE(office.list().first().number, 4);
    QCOMPARE(office.count(), 1);
}

// While connected, this computer keeps a few of the office's numbers ahead. A proposal kept
// while the server is away takes one of them, so its page carries the office's own number:
// a colleague's proposals meanwhile get others, and the move back keeps it.
void OfficeBookTest::aPageNumberedWhileAwayIsTheOfficesOwn() {
    SetOfficeReservedNumbers(3);
    const ServerBook::ServerAddress address = server->newDatabase();
    SetConfiguredServer(address);
    Proposal before = downAndFinal();
    BookChange change;
    QVERIFY(KeepInTheBook(before, change).isOnServer());
    QCOMPARE(before.number, 4); // 1 to 3 reserved for this computer
    QVERIFY(server->stop());
    Proposal away = inFull();
    QVERIFY(!KeepInTheBook(away, change).isOnServer());
    QCOMPARE(away.number, 1); // the office's own, on the customer's page
    QVERIFY(server->start());
    {
        ProposalBook colleague(address);
        Proposal theirs = eightPayments();
        QVERIFY(colleague.save(theirs).copyFollowed());
        QCOMPARE(theirs.number, 5);
    }
    ProposalBook& office = TheBook();
    QVERIFY(office.isOnServer());
    const QString told = office.takeOpeningNotice();
    QVERIFY2(told.contains("proposal 1 keeps its number"), qPrintable(told));
    QCOMPARE(office.load(1)->body, away.body);
    QCOMPARE(office.load(4)->body, before.body);
    QCOMPARE(office.count(), 3);
    // Kept ahead again, and the next proposal goes on above every number given.
    Proposal next = downAndFinal();
    next.customer.name = "Next Customer";
    QVERIFY(KeepInTheBook(next, change).isOnServer());
    QVERIFY(next.number > 5);
}

// With none of the office's numbers left to this computer, a proposal kept while away takes
// this computer's own number, provisionally: its page says "No. W-n", its reprint too, and
// the move gives it the office's next number.
void OfficeBookTest::withNoReservedNumberLeftThePageIsNumberedProvisionally() {
    const ServerBook::ServerAddress address = server->newDatabase();
    SetConfiguredServer(address);
    Proposal before = downAndFinal();
    BookChange change;
    QVERIFY(KeepInTheBook(before, change).isOnServer());
    QVERIFY(!before.provisionalNumber);
    QVERIFY(server->stop());
    Proposal away = inFull();
    ProposalBook& here = KeepInTheBook(away, change);
    QVERIFY(!here.isOnServer());
    QVERIFY(away.provisionalNumber);
    QCOMPARE(away.title(),
             QStringLiteral("Proposal W-%1 - %2").arg(away.number).arg(away.customer.name));
    QVERIFY(here.load(away.number)->provisionalNumber);
    QVERIFY(server->start());
    ProposalBook& office = TheBook();
    QVERIFY(office.isOnServer());
    QVERIFY2(office.takeOpeningNotice().contains(
                 QStringLiteral("proposal %1 is now proposal 2").arg(away.number)),
             "the office's number is told");
    QVERIFY(!office.load(2)->provisionalNumber);
    QCOMPARE(office.load(2)->body, away.body);
}

// Opened for reading (the command line's --list, Test Connection), the office book makes
// nothing on the server: a database without the book says so; one with it is read.
void OfficeBookTest::readingMakesNothingOnTheServer() {
    const ServerBook::ServerAddress address = server->newDatabase(ThrowawayServer::Book::None);
    try {
        ProposalBook reading(address, ProposalBook::Access::ReadOnly);
        QFAIL("a database without the book was opened");
    } catch (const RuntimeError& failure) {
        QVERIFY2(failure.description().contains("there is no office book yet in the database"),
                 qPrintable(failure.description()));
    }
    {
        ServerBook::Connection look(address);
        QVERIFY(look.db().open());
        QSqlQuery tables(look.db());
        QVERIFY(tables.exec("SELECT to_regclass('proposals') IS NULL") && tables.next());
        QVERIFY(tables.value(0).toBool()); // nothing was made
    }
    {
        ProposalBook owner(address, ProposalBook::Access::SetUp);
        Proposal proposal = downAndFinal();
        QVERIFY(owner.save(proposal).copyFollowed());
    }
    ProposalBook reading(address, ProposalBook::Access::ReadOnly);
    QCOMPARE(reading.count(), 1);
    Proposal another = inFull();
    QVERIFY_THROWS_EXCEPTION(RuntimeError, (void)reading.save(another));
}

// While this computer's book stands in for the office book, its old proposals (here before
// the office book was chosen) are refused any change, which would never reach the office
// book; the proposals kept here meanwhile are changed and move with their changes.
void OfficeBookTest::whileAwayOnlyWhatWasKeptHereIsChanged() {
    {
        Proposal old = downAndFinal();
        old.customer.name = "Old Customer";
        QVERIFY(TheBook().save(old).copyFollowed()); // this computer's book, number 1
        QCOMPARE(old.number, 1);
    }
    const ServerBook::ServerAddress address = server->newDatabase();
    SetConfiguredServer(address);
    QVERIFY(server->stop());
    Proposal during = inFull();
    BookChange change;
    ProposalBook& here = KeepInTheBook(during, change);
    QVERIFY(!here.isOnServer());
    for (const auto& attempt : QList<std::function<void()>>{
             [&] { (void)here.setStatus(1, ProposalStatus::Declined, QDate(2026, 12, 15)); },
             [&] { (void)here.remove(1); },
             [&] {
                 (void)here.recordEvent(1, {ProposalEvent::Kind::Reprint, {}, "Duplicate"});
             },
         }) {
        try {
            attempt();
            QFAIL("an office proposal was changed on this computer while the office was away");
        } catch (const RuntimeError& failure) {
            QVERIFY2(failure.description().contains("is the office book's"),
                     qPrintable(failure.description()));
        }
    }
    QCOMPARE(here.load(1)->status, ProposalStatus::NotPrinted);
    QVERIFY(here.setStatus(during.number, ProposalStatus::Declined, QDate(2026, 12, 15))
                .copyFollowed());
    QVERIFY(server->start());
    ProposalBook& office = TheBook();
    QVERIFY(office.isOnServer());
    QCOMPARE(office.count(), 1);
    QCOMPARE(office.list().first().status, ProposalStatus::Declined);
}

// A colleague's transaction holds the book's table: a save waits no longer than the lock
// timeout, and says why in plain words; nothing is half kept.
void OfficeBookTest::aLockHeldByAColleagueIsToldWithinSeconds() {
    const ServerBook::ServerAddress address = server->newDatabase();
    ProposalBook book(address);
    Proposal first = downAndFinal();
    QVERIFY(book.save(first).copyFollowed());
    ServerBook::Connection colleague(address);
    QVERIFY(colleague.db().open());
    QVERIFY(colleague.db().transaction());
    QSqlQuery lock(colleague.db());
    QVERIFY(lock.exec("LOCK TABLE proposals IN ACCESS EXCLUSIVE MODE"));
    QElapsedTimer waited;
    waited.start();
    Proposal second = inFull();
    try {
        (void)book.save(second);
        QFAIL("the proposal was kept while the table was locked");
    } catch (const RuntimeError& failure) {
        QVERIFY2(failure.description().contains(QStringLiteral("did not answer within %1 seconds")
                                                    .arg(ServerBook::LockTimeoutSeconds)),
                 qPrintable(failure.description()));
    }
    QVERIFY(waited.elapsed() < (ServerBook::LockTimeoutSeconds + 5) * 1000);
    QVERIFY(colleague.db().rollback());
    QCOMPARE(book.count(), 1);
}

// A server process stopped dead (SIGSTOP: its own timeouts cannot run, and its machine still
// acknowledges every packet) holds no window for good: the wait is given up within seconds,
// said plainly, and the book in use connects anew before anything is told.
void OfficeBookTest::aServerProcessThatStopsIsGivenUp() {
    const ServerBook::ServerAddress address = server->newDatabase();
    { ProposalBook made(address); }
    ServerBook::setAnswerSeconds(2);
    const auto answerAsBefore = qScopeGuard([] { ServerBook::setAnswerSeconds(20); });
    ServerBook::Connection watcher(server->address(address.database));
    QVERIFY(watcher.open());
    // The one connection of the program to this database, stopped; woken at the end.
    QList<qint64> stopped;
    const auto wakeThem = qScopeGuard([&stopped] {
        for (qint64 pid : stopped)
            ::kill(static_cast<pid_t>(pid), SIGCONT);
    });
    auto stopTheBooksServerProcess = [&] {
        QSqlQuery find(watcher.db());
        QVERIFY(find.exec(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE datname = '%1' "
                                         "AND application_name = 'Larkspan' AND pid <> "
                                         "pg_backend_pid() AND pid <> ALL('{%2}'::int[])")
                              .arg(address.database, [&] {
                                  QStringList known;
                                  for (qint64 pid : stopped)
                                      known << QString::number(pid);
                                  return known.join(u',');
                              }())));
        QVERIFY(find.next());
        const qint64 pid = find.value(0).toLongLong();
        QVERIFY(!find.next());
        QCOMPARE(::kill(static_cast<pid_t>(pid), SIGSTOP), 0);
        stopped << pid;
    };

    ProposalBook book(address);
    stopTheBooksServerProcess();
    QElapsedTimer waited;
    waited.start();
    try {
        (void)book.paymentsDue();
        QFAIL("a stopped server answered");
    } catch (const RuntimeError& failure) {
        QVERIFY2(failure.description().contains("gave no answer at all for 2 seconds"),
                 qPrintable(failure.description()));
    }
    QVERIFY2(waited.elapsed() < 6000, qPrintable(QString::number(waited.elapsed())));
    QVERIFY(book.connectionLost());

    // The book in use: the same stop costs a wait and a new connection, and no message.
    SetConfiguredServer(address);
    Proposal kept = downAndFinal();
    BookChange change;
    QVERIFY(KeepInTheBook(kept, change).isOnServer());
    stopTheBooksServerProcess();
    waited.restart();
    int count = -1;
    UseTheBook([&](ProposalBook& inUse) { count = inUse.count(); });
    QCOMPARE(count, 1);
    QVERIFY(TheBook().isOnServer());
    QVERIFY2(waited.elapsed() < 6000, qPrintable(QString::number(waited.elapsed())));
}

// Who kept, changed, marked or deleted a proposal is recorded by the server under each
// estimator's own login, whatever the program does, and an estimator cannot change the
// record.
void OfficeBookTest::whoChangedWhatIsRecordedByTheServer() {
    fixture->desktop.todayDate = QDate(2026, 12, 22);
    const ServerBook::ServerAddress owner = server->newDatabase();
    QVERIFY(grantDataRights(*server, owner.database));
    qputenv("PGPASSFILE", "/nonexistent");
    qputenv("PGPASSWORD", "secret");
    ProposalBook estimator(server->address(owner.database, "estimator"));
    ProposalBook theOwner(owner);
    Proposal proposal = downAndFinal();
    QVERIFY(estimator.save(proposal).copyFollowed());
    QVERIFY(estimator.setStatus(proposal.number, ProposalStatus::Printed).copyFollowed());
    QVERIFY(theOwner.setStatus(proposal.number, ProposalStatus::Accepted, QDate(2026, 12, 20))
                .copyFollowed());
    // Money received and a reprint are records of their own, not a change of the proposal.
    QVERIFY(
        estimator.recordReceipt(proposal.number, {0, QDate(2026, 12, 21), Currency::fromCents(100)})
            .copyFollowed());
    QVERIFY(estimator
                .recordEvent(proposal.number,
                             {ProposalEvent::Kind::Reprint, QDate(2026, 12, 21), "Duplicate"})
                .copyFollowed());
    QVERIFY(estimator.setStatus(proposal.number, ProposalStatus::Printed).copyFollowed());
    proposal.body = QStringLiteral("Changed text");
    QVERIFY(theOwner.save(proposal).copyFollowed());
    QVERIFY(estimator.remove(proposal.number).copyFollowed());

    QStringList said;
    for (const ProposalChange& change : theOwner.changes(proposal.number)) {
        said << change.words() + QStringLiteral(" by ") + change.login;
        QVERIFY(qAbs(change.at.secsTo(QDateTime::currentDateTime())) < 120);
    }
    QCOMPARE(said, (QStringList{"kept by estimator", "printed by estimator",
                                "marked accepted by postgres", "marked open by estimator",
                                "changed by postgres", "deleted by estimator"}));
    // The record is the server's: an estimator may read it, not rewrite it.
    ServerBook::Connection look(server->address(owner.database, "estimator"));
    QVERIFY(look.open());
    QSqlQuery rewrite(look.db());
    QVERIFY(!rewrite.exec("DELETE FROM proposal_changes"));
    QVERIFY(!rewrite.exec("UPDATE proposal_changes SET login = 'someone'"));
    QVERIFY(!rewrite.exec("INSERT INTO proposal_changes (number, what) VALUES (1, 'kept')"));
    // This computer's book has one user, and keeps no such record.
    ProposalBook here(ProposalBook::defaultPath(), ProposalBook::defaultBackupPath());
    Proposal local = downAndFinal();
    QVERIFY(here.save(local).copyFollowed());
    QVERIFY(here.changes(local.number).isEmpty());
}

// A reading or an import that goes on far longer than the wait for an answer (an export of a
// large book to a slow disk) is no silent server: each row is a sign of life, and nothing is
// cut.
void OfficeBookTest::aLongWorkThatGoesOnIsNotGivenUp() {
    ProposalBook book(server->newDatabase());
    QList<ImportedProposal> rows;
    for (int i = 0; i < 60; ++i) {
        Proposal proposal = downAndFinal();
        proposal.customer.name = QStringLiteral("Customer %1").arg(i + 1);
        rows.append({proposal, {}, {}});
    }
    ServerBook::setAnswerSeconds(1);
    const auto answerAsBefore = qScopeGuard([] { ServerBook::setAnswerSeconds(20); });
    QList<int> wanted(rows.size(), 0);
    QList<int> given;
    QElapsedTimer took;
    took.start();
    QVERIFY(book.importProposals(
                    wanted,
                    [&](const std::function<bool(const ImportedProposal&)>& write, QString&) {
                        for (const ImportedProposal& row : rows) {
                            QThread::msleep(40); // a file read slowly
                            if (!write(row))
                                return false;
                        }
                        return true;
                    },
                    {}, given)
                .copyFollowed());
    QCOMPARE(given.size(), rows.size());
    int read = 0;
    book.eachWhole([&](const ImportedProposal&) {
        QThread::msleep(40); // written to a slow disk
        ++read;
    });
    QCOMPARE(read, rows.size());
    QVERIFY(took.elapsed() > 3000); // each far longer than the wait for an answer
    QVERIFY(!book.connectionLost());
    QCOMPARE(book.count(), rows.size());
}

void OfficeBookTest::connectionFailuresAreSaidPlainly_data() {
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("said");
    QTest::newRow("wrong password") << "postgres"
                                    << "estimator"
                                    << "wrong"
                                    << "refused the password of user estimator";
    QTest::newRow("no password") << "postgres"
                                 << "estimator"
                                 << ""
                                 << "asks for the password of user estimator";
    QTest::newRow("missing database") << "nosuchbook"
                                      << ""
                                      << ""
                                      << "no database named nosuchbook";
    QTest::newRow("missing user") << "postgres"
                                  << "nobodyhere"
                                  << ""
                                  << "no user named nobodyhere";
    QTest::newRow("password file others may read")
        << "postgres"
        << "estimator"
        << "pgpass 0644"
        << "was passed over because other users may read it";
}

void OfficeBookTest::connectionFailuresAreSaidPlainly() {
    QFETCH(QString, database);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, said);
    // No ~/.pgpass of the user running the tests may answer for the password.
    qputenv("PGPASSFILE", "/nonexistent");
    QTemporaryDir home;
    if (password == "pgpass 0644") {
        // The right password, in a file libpq passes over.
        const QString file = home.filePath("pgpass");
        writeTestFile(file, "*:*:*:estimator:secret\n");
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadGroup | QFileDevice::ReadOther));
        qputenv("PGPASSFILE", QFile::encodeName(file));
    } else if (!password.isEmpty()) {
        qputenv("PGPASSWORD", password.toUtf8());
    }
    try {
        ProposalBook book(server->address(database, user));
        QFAIL("the connection was made");
    } catch (const RuntimeError& failure) {
        QVERIFY2(failure.description().contains(said), qPrintable(failure.description()));
        QCOMPARE(failure.path(), server->address(database, user).uri());
    }
    // The right password is taken from the environment: Larkspan keeps none.
    if (user == QLatin1String("estimator")) {
        qputenv("PGPASSWORD", "secret");
        ServerBook::Connection connection(server->address(database, user));
        QVERIFY2(connection.db().open(), qPrintable(connection.db().lastError().text()));
    }
    qunsetenv("PGPASSFILE");
}

void OfficeBookTest::addressesReadAndWritten_data() {
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("written");
    QTest::newRow("whole") << "postgresql://pat@office.example:5433/proposals"
                           << "office.example" << 5433 << "proposals"
                           << "pat"
                           << "postgresql://pat@office.example:5433/proposals";
    QTest::newRow("default port, short scheme") << "postgres://pat@10.0.0.5/proposals"
                                                << "10.0.0.5" << 5432 << "proposals"
                                                << "pat"
                                                << "postgresql://pat@10.0.0.5/proposals";
    QTest::newRow("socket folder") << "postgresql://pat@/proposals?host=/run/postgresql"
                                   << "/run/postgresql" << 5432 << "proposals"
                                   << "pat"
                                   << "postgresql://pat@/proposals?host=/run/postgresql";
    QTest::newRow("socket folder, another port, no user")
        << "postgresql:///proposals?host=/run/postgresql&port=5433"
        << "/run/postgresql" << 5433 << "proposals"
        << ""
        << "postgresql:///proposals?host=/run/postgresql&port=5433";
    QTest::newRow("TLS required, with its root certificate")
        << "postgresql://pat@office.example/proposals?sslmode=verify-full&sslrootcert=/etc/ca.pem"
        << "office.example" << 5432 << "proposals"
        << "pat"
        << "postgresql://pat@office.example/proposals?sslmode=verify-full&sslrootcert=/etc/ca.pem";
    QTest::newRow("no such sslmode") << "postgresql://pat@office.example/proposals?sslmode=maybe"
                                     << "" << 0 << ""
                                     << ""
                                     << "";
    QTest::newRow("a setting Larkspan would drop")
        << "postgresql://pat@office.example/proposals?target_session_attrs=any"
        << "" << 0 << ""
        << ""
        << "";
    QTest::newRow("no database") << "postgresql://pat@office.example/"
                                 << "" << 0 << ""
                                 << ""
                                 << "";
    QTest::newRow("a password") << "postgresql://pat:secret@office.example/proposals"
                                << "" << 0 << ""
                                << ""
                                << "";
    QTest::newRow("another scheme") << "mysql://pat@office.example/proposals"
                                    << "" << 0 << ""
                                    << ""
                                    << "";
}

void OfficeBookTest::addressesReadAndWritten() {
    QFETCH(QString, uri);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, database);
    QFETCH(QString, user);
    QFETCH(QString, written);
    QString problem;
    const std::optional<ServerBook::ServerAddress> address =
        ServerBook::ServerAddress::fromUri(uri, &problem);
    if (written.isEmpty()) {
        QVERIFY(!address);
        QVERIFY(!problem.isEmpty());
        return;
    }
    QVERIFY2(address, qPrintable(problem));
    QCOMPARE(address->host, host);
    QCOMPARE(address->port, port);
    QCOMPARE(address->database, database);
    QCOMPARE(address->user, user);
    QCOMPARE(address->uri(), written);
    QCOMPARE(ServerBook::ServerAddress::fromUri(address->uri()), address);
}

LARKSPAN_TEST_MAIN(OfficeBookTest)
#include "tst_office_book.moc"
