#include "ProposalBook.h"
#include "RuntimeError.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <memory>
#include <sys/stat.h>

// The proposal book on disk: what goes in comes out whole, after the program has closed
// and opened it again, and a damaged or missing file never costs the proposals that its
// copy in Backup holds.
namespace {

Proposal downAndFinal() {
    Proposal proposal;
    proposal.date = QDate(2026, 12, 15);
    proposal.business = {"Ace Roofing Co.", "1 Main St",      "Suite 2",       "Springfield", "IL",
                         "62701",           "(217) 555-0199", "(217) 555-0198"};
    proposal.customer = {"Pat Doe", "12 Elm Street", "Springfield",
                         "IL",      "62704",         "(217) 555-0100"};
    proposal.body =
        "We hereby propose to furnish the materials and \r\nreplace the roof.\r\n\r\nAll material";
    proposal.price = "$1,500.00";
    proposal.validityDays = "30";
    proposal.plan = PaymentPlan::DownAndFinal;
    proposal.payments = {{"12/20/2026", "$500.00"}, {"1/15/2027", "$1,000.00"}};
    return proposal;
}

Proposal inFull() {
    Proposal proposal = downAndFinal();
    proposal.plan = PaymentPlan::InFull;
    proposal.payments = {{"1/15/2027", "$1,500.00"}};
    return proposal;
}

Proposal eightPayments() {
    Proposal proposal = downAndFinal();
    proposal.plan = PaymentPlan::Schedule;
    proposal.payments.clear();
    for (int i = 1; i <= 8; ++i)
        proposal.payments.append({QStringLiteral("%1/1/2027").arg(i), QStringLiteral("$187.50")});
    return proposal;
}

Proposal nonLatin() {
    Proposal proposal = downAndFinal();
    proposal.business.name = "Dachdeckerei Müller & Söhne";
    proposal.customer.name = "Zoë Ångström\r\nΚωνσταντίνος";
    proposal.customer.city = "Москва";
    proposal.body =
        "屋根の葺き替え — «toiture» 'quoted' \"double\" ; DROP TABLE proposals; --\r\n🏠";
    proposal.validityDays = "dreißig";
    return proposal;
}

Proposal emptySlot() {
    Proposal proposal = eightPayments();
    proposal.payments.resize(3);
    proposal.payments[1] = {QString(), QString()};
    proposal.customer = {};
    proposal.body.clear();
    proposal.price.clear();
    return proposal;
}

// A sound SQLite file that is not a proposal book.
void writeForeignDatabase(const QString& path) {
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "foreign");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec("CREATE TABLE notes (text TEXT)"));
        db.close();
    }
    QSqlDatabase::removeDatabase("foreign");
}

} // namespace

Q_DECLARE_METATYPE(Proposal)

class ProposalBookTest : public QObject {
    Q_OBJECT
private slots:
    void init() { fixture = std::make_unique<ProgramFixture>(); }
    void cleanup() { fixture.reset(); }

    void roundTripAfterReopening_data();
    void roundTripAfterReopening();
    void numbersFollowOnAndAreNeverGivenTwice();
    void statusAndDeleteAreKeptAndMirrored();
    void copyFollowsEachChangeAndIsRewrittenWhenBehind();
    void listGivesTheWindowItsColumnsAndFilters();
    void damagedOrMissingFile_data();
    void damagedOrMissingFile();
    void aJournalLeftBesideADamagedFileGoesWithIt();
    void aBackupThatCannotBeWrittenIsReportedAndTheChangeKept();

private:
    QString bookPath() const { return fixture->path("\\Proposals.db"); }
    QString backupPath() const { return fixture->path("\\Backup\\Proposals.db"); }
    std::unique_ptr<ProposalBook> openBook() const {
        return std::make_unique<ProposalBook>(bookPath(), backupPath());
    }
    // A book with two proposals, closed, and its copy in Backup.
    void keepTwoProposals() const {
        auto book = openBook();
        Proposal first = downAndFinal(), second = inFull();
        book->save(first);
        book->save(second);
    }

    std::unique_ptr<ProgramFixture> fixture;
};

void ProposalBookTest::roundTripAfterReopening_data() {
    QTest::addColumn<Proposal>("proposal");
    QTest::newRow("down and final") << downAndFinal();
    QTest::newRow("in full") << inFull();
    QTest::newRow("eight payments") << eightPayments();
    QTest::newRow("non-Latin text, quotes and SQL in the fields") << nonLatin();
    QTest::newRow("an empty slot and empty fields") << emptySlot();
}

void ProposalBookTest::roundTripAfterReopening() {
    QFETCH(Proposal, proposal);
    {
        auto book = openBook();
        QCOMPARE(book->nextNumber(), 1);
        book->save(proposal);
        QCOMPARE(proposal.number, 1);
    }
    auto book = openBook();
    QCOMPARE(book->takeOpeningNotice(), QString());
    QCOMPARE(book->load(1), std::optional<Proposal>(proposal));
    QCOMPARE(book->load(2), std::nullopt);
    // The copy in Backup holds the same proposal.
    ProposalBook backup(backupPath(), fixture->path("\\Backup\\Backup\\Proposals.db"));
    QCOMPARE(backup.load(1), std::optional<Proposal>(proposal));
}

void ProposalBookTest::numbersFollowOnAndAreNeverGivenTwice() {
    auto book = openBook();
    for (int expected = 1; expected <= 3; ++expected) {
        Proposal proposal = downAndFinal();
        book->save(proposal);
        QCOMPARE(proposal.number, expected);
    }
    book->remove(3);
    book->remove(1);
    QCOMPARE(book->nextNumber(), 4);
    book.reset();

    book = openBook();
    Proposal next = inFull();
    book->save(next);
    QCOMPARE(next.number, 4);
    QList<int> numbers;
    for (const ProposalSummary& summary : book->list())
        numbers << summary.number;
    QCOMPARE(numbers, (QList<int>{2, 4}));

    // A proposal with a number replaces the one of that number.
    Proposal changed = *book->load(2);
    changed.price = "$9.99";
    changed.payments.removeLast();
    book->save(changed);
    QCOMPARE(book->load(2), std::optional<Proposal>(changed));
    QCOMPARE(book->list().size(), 2);
}

void ProposalBookTest::statusAndDeleteAreKeptAndMirrored() {
    keepTwoProposals();
    {
        auto book = openBook();
        book->setStatus(1, ProposalStatus::Printed);
        book->setStatus(2, ProposalStatus::PrintFailed);
        book->remove(1);
    }
    for (const QString& path : {bookPath(), backupPath()}) {
        ProposalBook book(path, fixture->path("\\elsewhere.db"));
        QCOMPARE(book.load(1), std::nullopt);
        QCOMPARE(book.load(2)->status, ProposalStatus::PrintFailed);
    }
    QVERIFY(!QFile::exists(backupPath() + ".new"));
}

namespace {

ino_t inodeOf(const QString& path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

// Every proposal of one book, whole, by number.
QList<Proposal> everyProposal(const QString& path, const QString& elsewhere) {
    ProposalBook book(path, elsewhere);
    QList<Proposal> proposals;
    for (const ProposalSummary& summary : book.list())
        proposals << *book.load(summary.number);
    return proposals;
}

} // namespace

void ProposalBookTest::copyFollowsEachChangeAndIsRewrittenWhenBehind() {
    auto book = openBook();
    Proposal first = downAndFinal(), second = eightPayments(), third = nonLatin();
    book->save(first); // the run's first change writes the copy whole
    const QString older = fixture->path("\\older.db");
    QVERIFY(QFile::copy(backupPath(), older));
    const ino_t wholeCopy = inodeOf(backupPath());

    book->save(second);
    book->setStatus(1, ProposalStatus::Printed);
    Proposal changed = second;
    changed.price = "$9.99";
    changed.payments.removeLast();
    book->save(changed);
    book->remove(1);

    // Each change was made on the copy itself: the file written whole is still the one there.
    QCOMPARE(inodeOf(backupPath()), wholeCopy);
    const QString elsewhere = fixture->path("\\elsewhere.db");
    QCOMPARE(everyProposal(backupPath(), elsewhere), everyProposal(bookPath(), elsewhere));
    QCOMPARE(everyProposal(backupPath(), elsewhere), QList<Proposal>{changed});

    // A copy that is not one change behind, here an older one put back, is written whole.
    QVERIFY(QFile::remove(backupPath()));
    QVERIFY(QFile::copy(older, backupPath()));
    book->save(third);
    QCOMPARE(everyProposal(backupPath(), elsewhere), (QList<Proposal>{changed, third}));
}

void ProposalBookTest::listGivesTheWindowItsColumnsAndFilters() {
    auto book = openBook();
    Proposal first = downAndFinal(), second = nonLatin(), third = emptySlot();
    book->save(first);
    book->save(second);
    book->save(third);

    const QList<ProposalSummary> all = book->list();
    QCOMPARE(all.size(), 3);
    const ProposalSummary& one = all[0];
    QCOMPARE(one.number, 1);
    QCOMPARE(one.date, QDate(2026, 12, 15));
    QCOMPARE(one.customer.name, QStringLiteral("Pat Doe"));
    QCOMPARE(one.price, QStringLiteral("$1,500.00"));
    QCOMPARE(one.validThrough, QDate(2027, 1, 14));
    QCOMPARE(one.plan, PaymentPlan::DownAndFinal);
    QCOMPARE(one.status, ProposalStatus::NotPrinted);
    // Days that are not a number give no date.
    QVERIFY(!all[1].validThrough.isValid());

    const auto numbersFor = [&](const QString& filter) {
        QList<int> numbers;
        for (const ProposalSummary& summary : book->list(filter))
            numbers << summary.number;
        return numbers;
    };
    QCOMPARE(numbersFor("pat doe"), (QList<int>{1}));          // the customer's name, any case
    QCOMPARE(numbersFor("ELM STREET"), (QList<int>{1, 2}));    // the street
    QCOMPARE(numbersFor("REPLACE THE ROOF"), (QList<int>{1})); // the body
    QCOMPARE(numbersFor("ångström"), (QList<int>{2}));         // beyond ASCII too
    QCOMPARE(numbersFor("москва"), (QList<int>{2}));           // the city
    QCOMPARE(numbersFor("$1,500"), (QList<int>{}));            // not the price
    QCOMPARE(numbersFor(""), (QList<int>{1, 2, 3}));
}

void ProposalBookTest::damagedOrMissingFile_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("backup");
    QTest::addColumn<int>("proposals");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<bool>("setAside");

    const QString restored = "has been restored from its copy in the Backup folder";
    const QString started = "a new, empty book has been started";
    QTest::newRow("missing, restored")
        << "missing" << true << 2 << "was missing. It " + restored << false;
    QTest::newRow("missing, no copy: the first start")
        << "missing" << false << 0 << QString() << false;
    QTest::newRow("not a database") << "garbage" << true << 2 << restored << true;
    QTest::newRow("cut short") << "truncated" << true << 2 << restored << true;
    QTest::newRow("empty file") << "empty" << true << 2 << restored << true;
    QTest::newRow("a folder in its place") << "folder" << true << 2 << restored << true;
    QTest::newRow("another program's database") << "foreign" << true << 2 << restored << true;
    QTest::newRow("not a database, no copy") << "garbage" << false << 0 << started << true;
}

void ProposalBookTest::damagedOrMissingFile() {
    QFETCH(QString, fault);
    QFETCH(bool, backup);
    QFETCH(int, proposals);
    QFETCH(QString, notice);
    QFETCH(bool, setAside);
    keepTwoProposals();
    QFile bookFile(bookPath());
    QByteArray damagedBytes;
    if (fault == "missing") {
        QVERIFY(bookFile.remove());
    } else if (fault == "garbage") {
        damagedBytes = QByteArray("This is no database at all.\n").repeated(200);
    } else if (fault == "truncated") {
        QVERIFY(bookFile.open(QIODevice::ReadOnly));
        damagedBytes = bookFile.readAll();
        bookFile.close();
        damagedBytes.truncate(damagedBytes.size() / 2);
        damagedBytes.replace(100, 200, QByteArray(200, '\xff'));
    } else if (fault == "empty") {
        damagedBytes = QByteArray("");
    } else if (fault == "foreign") {
        QVERIFY(bookFile.remove());
        writeForeignDatabase(bookPath());
        QVERIFY(bookFile.open(QIODevice::ReadOnly));
        damagedBytes = bookFile.readAll();
        bookFile.close();
    }
    if (fault == "garbage" || fault == "truncated" || fault == "empty") {
        QVERIFY(bookFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        bookFile.write(damagedBytes);
        bookFile.close();
    }
    if (fault == "folder") {
        QVERIFY(bookFile.remove());
        QVERIFY(QDir().mkpath(bookPath()));
    }
    if (!backup)
        QVERIFY(QFile::remove(backupPath()));

    auto book = openBook();

    const QString told = book->takeOpeningNotice();
    if (notice.isEmpty())
        QCOMPARE(told, QString());
    else
        QVERIFY2(told.contains(notice, Qt::CaseInsensitive) && told.contains("Proposals.db"),
                 qPrintable(told));
    QCOMPARE(book->takeOpeningNotice(), QString()); // told once
    QCOMPARE(book->list().size(), proposals);
    if (proposals > 0)
        QCOMPARE(book->load(2), std::optional<Proposal>([] {
                     Proposal kept = inFull();
                     kept.number = 2;
                     return kept;
                 }()));
    // The damaged file is kept, byte for byte, under a dated name that the notice gives.
    const QString aside = fixture->path("\\Proposals damaged 2026-12-15.db");
    QCOMPARE(QFileInfo::exists(aside), setAside);
    if (setAside) {
        QVERIFY2(told.contains("Proposals damaged 2026-12-15.db"), qPrintable(told));
        if (fault != "folder") {
            QFile kept(aside);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), damagedBytes);
        }
    }
    // The book works on, and so does its copy.
    Proposal next = downAndFinal();
    book->save(next);
    QCOMPARE(next.number, proposals > 0 ? 3 : 1);
    QVERIFY(QFileInfo::exists(backupPath()));
}

// A journal beside the damaged file would be played into the restored book and damage
// it in turn: it does not stay beside the restored book.
void ProposalBookTest::aJournalLeftBesideADamagedFileGoesWithIt() {
    keepTwoProposals();
    QFile bookFile(bookPath());
    QVERIFY(bookFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    bookFile.write(QByteArray(4096, 'x'));
    bookFile.close();
    QFile journal(bookPath() + "-journal");
    QVERIFY(journal.open(QIODevice::WriteOnly));
    journal.write(QByteArray(2048, '\x01'));
    journal.close();
    // One damaged book set aside earlier the same day keeps its name.
    QFile earlier(fixture->path("\\Proposals damaged 2026-12-15.db"));
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.close();

    auto book = openBook();

    QVERIFY(!QFileInfo::exists(bookPath() + "-journal"));
    QVERIFY(QFileInfo::exists(fixture->path("\\Proposals damaged 2026-12-15 (2).db")));
    QCOMPARE(book->list().size(), 2);
}

// The proposal is kept when only its copy fails; the failure names the copy.
void ProposalBookTest::aBackupThatCannotBeWrittenIsReportedAndTheChangeKept() {
    auto book = openBook();
    QVERIFY(QDir(fixture->path("\\Backup")).removeRecursively());
    fixture->writeFile("\\Backup", "a file where the Backup folder belongs");

    Proposal proposal = downAndFinal();
    try {
        book->save(proposal);
        QFAIL("the failed copy was not reported");
    } catch (const RuntimeError& failure) {
        QVERIFY2(failure.path().startsWith(fixture->path("\\Backup")), qPrintable(failure.path()));
    }
    QCOMPARE(proposal.number, 1);
    book.reset();
    QCOMPARE(openBook()->load(1)->price, proposal.price);
    QCOMPARE(fixture->readFile("\\Backup"), QByteArray("a file where the Backup folder belongs"));
}

LARKSPAN_TEST_MAIN(ProposalBookTest)
#include "tst_proposal_book.moc"
