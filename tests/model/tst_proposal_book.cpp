#include "BookInUse.h"
#include "BookSamples.h"
#include "CheckAhead.h"
#include "ProposalBook.h"
#include "ProposalTextIndex.h"
#include "RuntimeError.h"
#include "SmallDisk.h"
#include "SqliteBook.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

using namespace BookSamples;

// The proposal book on disk: what goes in comes out whole, after the program has closed
// and opened it again; its copy in Backup takes every change with it; and a damaged,
// missing or out-of-step file never costs a proposal, a copy or a number.
namespace {

ino_t inodeOf(const QString& path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

// Overwrites one page of a database file in place; the rest stays readable.
void spoilPage(const QString& path, int page) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek(qint64(page - 1) * 4096));
    file.write(QByteArray(4096, '\x5a'));
}

// A book of the first format, which kept amounts and dates as the screen showed them.
void writeFirstFormatBook(const QString& path, const QString& price,
                          const QStringList& paymentDates, const QStringList& paymentAmounts) {
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "first");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(
            "CREATE TABLE proposals (number INTEGER PRIMARY KEY AUTOINCREMENT, date TEXT,"
            " status TEXT NOT NULL, business_name TEXT, business_address1 TEXT,"
            " business_address2 TEXT, business_city TEXT, business_state TEXT, business_zip TEXT,"
            " business_phone TEXT, business_fax TEXT, customer_name TEXT, customer_street TEXT,"
            " customer_city TEXT, customer_state TEXT, customer_zip TEXT, customer_telephone TEXT,"
            " body TEXT, price TEXT, validity_days TEXT, plan TEXT NOT NULL)"));
        QVERIFY(query.exec("CREATE TABLE payments (number INTEGER NOT NULL, slot INTEGER NOT NULL,"
                           " date TEXT, amount TEXT, PRIMARY KEY (number, slot))"));
        // Proposals 1 to 3, of which 1 and 3 were deleted: the next number is 4.
        for (int number = 1; number <= 3; ++number) {
            query.prepare("INSERT INTO proposals (number, date, status, business_name,"
                          " customer_name, body, price, validity_days, plan) VALUES (?,"
                          " '2026-12-15', 'printed', 'Ace Roofing Co.', 'Pat Doe', 'Roof', ?,"
                          " '30', 'down and final')");
            query.addBindValue(number);
            query.addBindValue(price);
            QVERIFY(query.exec());
        }
        for (int slot = 0; slot < paymentDates.size(); ++slot) {
            query.prepare("INSERT INTO payments VALUES (2, ?, ?, ?)");
            query.addBindValue(slot);
            query.addBindValue(paymentDates[slot]);
            query.addBindValue(paymentAmounts[slot]);
            QVERIFY(query.exec());
        }
        QVERIFY(query.exec("DELETE FROM proposals WHERE number IN (1, 3)"));
        db.close();
    }
    QSqlDatabase::removeDatabase("first");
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
    void theCopyTakesEveryChangeWithTheBook();
    void listGivesTheWindowItsColumnsAndFilters();
    void theWordIndexFindsWhatTheSearchRuleFinds_data();
    void theWordIndexFindsWhatTheSearchRuleFinds();
    void searchIndexOfNumbersFarApart();
    void damagedOrMissingFile_data();
    void damagedOrMissingFile();
    void aJournalLeftBesideADamagedFileGoesWithIt();
    void aCopyThatCannotBeUsedIsSetAsideNeverOverwritten_data();
    void aCopyThatCannotBeUsedIsSetAsideNeverOverwritten();
    void aDamagedCopyWithoutItsBookIsSetAsideAndItsNumbersKept();
    void aCopyBehindIsWrittenAnewWithoutItsOldJournal();
    void aLockedCopyIsAFaultAndFollowsOnceFree();
    void aBackupThatCannotBeWrittenLeavesTheChangeKept();
    void numbersAreNeverGivenAgainAfterARestore();
    void aFirstFormatBookIsUpgradedOnce_data();
    void aFirstFormatBookIsUpgradedOnce();
    void aFullDiskDuringASaveLeavesBothFilesWhole();
    void aLinkInTheBooksPlaceIsRefused();
    void customersComeFromTheirNewestProposal();
    void aCheckMadeAheadStandsOnlyForTheFileAsItWas_data();
    void aCheckMadeAheadStandsOnlyForTheFileAsItWas();
    void damageDoneAfterTheCheckAheadIsFoundAtTheOpening();

private:
    QString bookPath() const { return fixture->path("\\Proposals.db"); }
    QString backupPath() const { return fixture->path("\\Backup\\Proposals.db"); }
    std::unique_ptr<ProposalBook> openBook() const {
        return std::make_unique<ProposalBook>(bookPath(), backupPath());
    }
    // Keeps `count` proposals in the book and closes it; its copy follows.
    void keepProposals(int count = 2) const {
        auto book = openBook();
        for (int i = 0; i < count; ++i) {
            Proposal proposal = i % 2 == 0 ? downAndFinal() : inFull();
            QVERIFY(book->save(proposal).copyFollowed());
        }
    }

    // Spoils the book's second page, its size and modification time kept: SQLite's
    // quick check finds it, a look at the file's header and tables does not.
    void spoilSecondPage() const {
        struct stat before {};
        QVERIFY(::stat(QFile::encodeName(bookPath()).constData(), &before) == 0);
        QFile file(bookPath());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek(4096));
        QCOMPARE(file.write(QByteArray(4096, '\xff')), 4096);
        file.close();
        const timespec times[2] = {before.st_atim, before.st_mtim};
        QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(bookPath()).constData(), times, 0) == 0);
    }
    // Checks the book and its copy ahead, and waits for the check.
    static void checkAheadAndWait(const QStringList& paths) {
        SqliteBook::checkAhead(paths);
        QTRY_VERIFY(!SqliteBook::isCheckingAhead());
    }

    std::unique_ptr<ProgramFixture> fixture;
};

void ProposalBookTest::roundTripAfterReopening_data() {
    QTest::addColumn<Proposal>("proposal");
    QTest::newRow("down and final") << downAndFinal();
    QTest::newRow("in full") << inFull();
    QTest::newRow("eight payments") << eightPayments();
    QTest::newRow("non-Latin text, quotes and SQL in the fields, a German page") << nonLatin();
    QTest::newRow("an empty slot and empty fields") << emptySlot();
}

void ProposalBookTest::roundTripAfterReopening() {
    QFETCH(Proposal, proposal);
    {
        auto book = openBook();
        QCOMPARE(book->nextNumber(), 1);
        QVERIFY(book->save(proposal).copyFollowed());
        QCOMPARE(proposal.number, 1);
    }
    auto book = openBook();
    QCOMPARE(book->takeOpeningNotice(), QString());
    QCOMPARE(book->load(1), std::optional<Proposal>(proposal));
    QCOMPARE(book->load(2), std::nullopt);
    // The copy in Backup holds the same proposal.
    QCOMPARE(everyProposal(backupPath()), QList<Proposal>{proposal});
}

void ProposalBookTest::numbersFollowOnAndAreNeverGivenTwice() {
    auto book = openBook();
    for (int expected = 1; expected <= 3; ++expected) {
        Proposal proposal = downAndFinal();
        QVERIFY(book->save(proposal).copyFollowed());
        QCOMPARE(proposal.number, expected);
    }
    QVERIFY(book->remove(3).copyFollowed());
    QVERIFY(book->remove(1).copyFollowed());
    QCOMPARE(book->nextNumber(), 4);
    book.reset();

    book = openBook();
    Proposal next = inFull();
    QVERIFY(book->save(next).copyFollowed());
    QCOMPARE(next.number, 4);
    QCOMPARE(numbersIn(bookPath()), (QList<int>{2, 4}));

    // A proposal with a number replaces the one of that number.
    Proposal changed = *book->load(2);
    changed.price = Currency::fromCents(999);
    changed.payments.removeLast();
    QVERIFY(book->save(changed).copyFollowed());
    QCOMPARE(book->load(2), std::optional<Proposal>(changed));
    QCOMPARE(book->list().size(), 2);
}

void ProposalBookTest::theCopyTakesEveryChangeWithTheBook() {
    auto book = openBook();
    Proposal first = downAndFinal(), second = eightPayments();
    QVERIFY(book->save(first).copyFollowed());
    const ino_t copyFile = inodeOf(backupPath());

    QVERIFY(book->save(second).copyFollowed());
    QVERIFY(book->setStatus(1, ProposalStatus::Printed).copyFollowed());
    QVERIFY(book->setStatus(2, ProposalStatus::PrintFailed).copyFollowed());
    Proposal changed = *book->load(2);
    changed.price = Currency::fromCents(999);
    changed.payments.removeLast();
    QVERIFY(book->save(changed).copyFollowed());
    QVERIFY(book->remove(1).copyFollowed());

    // Each change was made in the copy itself, never by writing the whole book again.
    QCOMPARE(inodeOf(backupPath()), copyFile);
    QCOMPARE(everyProposal(backupPath()), everyProposal(bookPath()));
    QCOMPARE(everyProposal(backupPath()), QList<Proposal>{changed});
    QCOMPARE(changed.status, ProposalStatus::PrintFailed);
    // Reopened, the book finds its copy in step and says nothing.
    book.reset();
    QCOMPARE(openBook()->takeOpeningNotice(), QString());
    QCOMPARE(inodeOf(backupPath()), copyFile);
}

void ProposalBookTest::listGivesTheWindowItsColumnsAndFilters() {
    auto book = openBook();
    Proposal first = downAndFinal(), second = nonLatin(), third = emptySlot();
    for (Proposal* proposal : {&first, &second, &third})
        QVERIFY(book->save(*proposal).copyFollowed());

    const QList<ProposalSummary> all = book->list();
    QCOMPARE(all.size(), 3);
    const ProposalSummary& one = all[0];
    QCOMPARE(one.number, 1);
    QCOMPARE(one.date, QDate(2026, 12, 15));
    QCOMPARE(one.customer.name, QStringLiteral("Pat Doe"));
    QCOMPARE(one.price, std::optional<Currency>(Currency::fromCents(150000)));
    QCOMPARE(one.validThrough, QDate(2027, 1, 14));
    QCOMPARE(one.plan, PaymentPlan::DownAndFinal);
    QCOMPARE(one.status, ProposalStatus::NotPrinted);
    // The price as each proposal's page shows it, whatever the locale of this run.
    QCOMPARE(one.priceText(), QStringLiteral("$1,500.00"));
    QCOMPARE(all[1].priceText(), QStringLiteral("1.500,00\u00a0€"));
    QCOMPARE(all[2].priceText(), QString());
    // Days that are not a number give no date.
    QVERIFY(!all[1].validThrough.isValid());

    // The table's list (read through SQLite's own interface) holds what the file holds, as
    // plain SQL through Qt's driver reads it; from the highest number down.
    SqliteBook::Connection looking(bookPath(), SqliteBook::Connection::Mode::ReadOnly);
    QVERIFY(looking.db().open());
    QSqlQuery plain(looking.db());
    QVERIFY(plain.exec("SELECT number, made_on, customer_name, customer_telephone, price_cents, "
                       "locale, plan, status, status_on FROM proposals ORDER BY number DESC"));
    QList<ProposalSummary> table;
    book->eachForTable([&](const Proposal& proposal) { table << ProposalSummary::of(proposal); },
                       Qt::DescendingOrder);
    QCOMPARE(table.size(), all.size());
    for (const ProposalSummary& shown : table) {
        QVERIFY(plain.next());
        QCOMPARE(shown.number, plain.value(0).toInt());
        QCOMPARE(shown.date, QDate::fromString(plain.value(1).toString(), Qt::ISODate));
        QCOMPARE(shown.customer.name, plain.value(2).toString());
        QCOMPARE(shown.customer.telephone, plain.value(3).toString());
        QCOMPARE(shown.price ? std::optional<qint64>(shown.price->cents()) : std::nullopt,
                 plain.value(4).isNull() ? std::nullopt
                                         : std::optional<qint64>(plain.value(4).toLongLong()));
        QCOMPARE(shown.locale, plain.value(5).toString());
        QCOMPARE(planName(shown.plan), plain.value(6).toString());
        QCOMPARE(statusName(shown.status), plain.value(7).toString());
        QCOMPARE(shown.statusDate, QDate::fromString(plain.value(8).toString(), Qt::ISODate));
        // And what the book's own list says of it.
        const ProposalSummary& listed = all[shown.number - 1];
        QCOMPARE(shown.validThrough, listed.validThrough);
    }
    QVERIFY(!plain.next());
    QList<int> beyond;
    book->eachForTable([&](const Proposal& proposal) { beyond << proposal.number; },
                       Qt::AscendingOrder, 1, 1);
    QCOMPARE(beyond, QList<int>{2});

    const auto numbersFor = [&](const QString& filter) {
        QList<int> numbers;
        for (const ProposalSummary& summary : book->list(ProposalSearch(filter)))
            numbers << summary.number;
        return numbers;
    };
    QCOMPARE(numbersFor("pat doe"), (QList<int>{1}));          // the customer's name, any case
    QCOMPARE(numbersFor("ELM STREET"), (QList<int>{1, 2}));    // the street
    QCOMPARE(numbersFor("REPLACE THE ROOF"), (QList<int>{1})); // the body
    QCOMPARE(numbersFor("ångström"), (QList<int>{2}));         // beyond ASCII too
    QCOMPARE(numbersFor("москва"), (QList<int>{2}));           // the city
    QCOMPARE(numbersFor("zoe angstrom"), (QList<int>{2}));     // without the accents
    QCOMPARE(numbersFor("ZOË"), (QList<int>{2}));              // or with them
    QCOMPARE(numbersFor("2175550100"), (QList<int>{1, 2}));    // the telephone's digits
    QCOMPARE(numbersFor("1500"), (QList<int>{1, 2}));          // the price as an amount
    QCOMPARE(numbersFor("$1,500.00"), (QList<int>{1, 2}));
    QCOMPARE(numbersFor("3"), (QList<int>{3})); // the number
    QCOMPARE(numbersFor(""), (QList<int>{1, 2, 3}));
}

void ProposalBookTest::theWordIndexFindsWhatTheSearchRuleFinds_data() {
    QTest::addColumn<QString>("search");
    for (const char* search : {"pat",
                               "at d",
                               "DOE",
                               "ller",
                               "Müller",
                               "muller",
                               "ångström",
                               "angst",
                               "москва",
                               "ОСКВ",
                               "zoe angstrom",
                               "zoë\r\n",
                               "o'brien",
                               "O\u2019Brien",
                               "brien's porch",
                               "2x4",
                               "x4 fram",
                               "roof; 2x4",
                               "🏠",
                               "屋根",
                               "drop table",
                               "217-555",
                               "2175550100",
                               "elm",
                               "pat doe elm",
                               "nothing like it",
                               " ",
                               "-",
                               "e"})
        QTest::newRow(search) << QString::fromUtf8(search);
}

// The index answers as the search rule itself, read from every proposal's text, answers: a
// word exactly, several words or signs as the proposals that hold each word, among which the
// rule is asked. The book is read into it a few proposals at a time, as the window does.
void ProposalBookTest::theWordIndexFindsWhatTheSearchRuleFinds() {
    QFETCH(QString, search);
    auto book = openBook();
    Proposal first = downAndFinal(), second = nonLatin(), third = emptySlot(),
             fourth = downAndFinal(), fifth = downAndFinal();
    fourth.customer = {"Seán O'Brien", "1 Müllerstraße", "Cork", "", "T12", "+353 21 555 0100"};
    fourth.body = "Replace the roof; 2x4 framing and O'Brien's porch.";
    fifth.customer.name = "Ellen Müller";
    fifth.body = QString(300, u'w') + " tail";
    for (Proposal* proposal : {&first, &second, &third, &fourth, &fifth})
        QVERIFY(book->save(*proposal).copyFollowed());
    QVERIFY(book->remove(3).copyFollowed()); // numbers with a gap

    // Made as the window makes it: newest first, a few at a time, and asked before it is
    // finished as well as after, when it must find what the rule finds among those read.
    const ProposalSearch rule(search);
    const auto check = [&](const ProposalTextIndex& index, const QList<ProposalSummary>& read) {
        QList<int> expected;
        for (const ProposalSummary& proposal : read)
            if (rule.matchesByText(proposal))
                expected.prepend(proposal.number);
        const NumberSet found = index.find(search);
        if (isOneWord(foldedForSearch(search))) {
            QCOMPARE(found.numbers(), expected);
            return;
        }
        QList<int> held;
        book->eachListedOf(found.numbers(), [&](const ProposalSummary& proposal) {
            if (rule.matchesByText(proposal))
                held << proposal.number;
        });
        QCOMPARE(held, expected);
    };
    ProposalTextIndex index;
    QList<ProposalSummary> all;
    for (int beyond = 0, read = -1; read != 0;) {
        read = 0;
        book->eachListed(
            [&](const ProposalSummary& proposal) {
                const CustomerBlock& customer = proposal.customer;
                index.add(proposal.number,
                          {customer.name, customer.street, customer.city, customer.state,
                           customer.zip, customer.telephone, proposal.body});
                all << proposal;
                beyond = proposal.number;
                ++read;
            },
            true, beyond, 2, Qt::DescendingOrder);
        check(index, all);
        if (QTest::currentTestFailed())
            return;
    }
    index.finish();
    QCOMPARE(all.size(), 4);
    QCOMPARE(all.constFirst().number, 5);
    check(index, all);
}

// Numbers far apart (1 and 999,999,999, as another program's numbering may bring) are found
// like any others: the index's sets are over the proposals it holds, not over the numbers.
void ProposalBookTest::searchIndexOfNumbersFarApart() {
    ProposalTextIndex index;
    const QList<int> numbers{999999999, 500000000, 2, 1};
    for (int number : numbers)
        index.add(number, {QStringLiteral("Pat Doe"), QStringLiteral("New roof %1").arg(number)});
    index.finish();
    QCOMPARE(index.find(QStringLiteral("roof")).numbers(),
             (QList<int>{1, 2, 500000000, 999999999}));
    const NumberSet found = index.find(QStringLiteral("500000000"));
    QCOMPARE(found.numbers(), QList<int>{500000000});
    QVERIFY(found.contains(500000000));
    QVERIFY(!found.contains(999999999));
    QVERIFY(!found.contains(3)); // never added
    NumberSet filled = index.emptySet();
    filled.insert(999999999);
    filled.insert(7); // not in the index: not held
    QCOMPARE(filled.numbers(), QList<int>{999999999});
}

void ProposalBookTest::damagedOrMissingFile_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("backup");
    QTest::addColumn<int>("proposals");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<bool>("setAside");

    const QString restored = "restored from its copy in the Backup folder, which holds 2 proposals";
    const QString started = "a new, empty book has been started";
    QTest::newRow("missing, restored")
        << "missing" << true << 2 << "was missing. It has been " + restored << false;
    QTest::newRow("missing, no copy: the first start")
        << "missing" << false << 0 << QString() << false;
    QTest::newRow("not a database") << "garbage" << true << 2 << restored << true;
    QTest::newRow("cut short") << "truncated" << true << 2 << restored << true;
    QTest::newRow("a folder in its place") << "folder" << true << 2 << restored << true;
    QTest::newRow("another program's database") << "foreign" << true << 2 << restored << true;
    QTest::newRow("not a database, no copy") << "garbage" << false << 0 << started << true;
    // A file of no bytes is what a full disk leaves at the first use: not damage.
    QTest::newRow("empty, restored")
        << "empty" << true << 2 << "was empty. It has been " + restored << false;
    QTest::newRow("empty, no copy: replaced quietly")
        << "empty" << false << 0 << QString() << false;
}

void ProposalBookTest::damagedOrMissingFile() {
    QFETCH(QString, fault);
    QFETCH(bool, backup);
    QFETCH(int, proposals);
    QFETCH(QString, notice);
    QFETCH(bool, setAside);
    keepProposals(2);
    QFile bookFile(bookPath());
    QByteArray damagedBytes;
    if (fault == "missing") {
        QVERIFY(bookFile.remove());
    } else if (fault == "garbage") {
        damagedBytes = QByteArray("This is no database at all.\n").repeated(200);
    } else if (fault == "truncated") {
        damagedBytes = readTestFile(bookPath());
        damagedBytes.truncate(damagedBytes.size() / 2);
        damagedBytes.replace(100, 200, QByteArray(200, '\xff'));
    } else if (fault == "foreign") {
        QVERIFY(bookFile.remove());
        writeForeignDatabase(bookPath());
        damagedBytes = readTestFile(bookPath());
    }
    if (fault == "garbage" || fault == "truncated" || fault == "empty")
        writeTestFile(bookPath(), damagedBytes);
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
    if (proposals > 0) {
        Proposal kept = inFull();
        kept.number = 2;
        QCOMPARE(book->load(2), std::optional<Proposal>(kept));
    }
    // The damaged file is kept, byte for byte, under a dated name that the notice gives.
    const QString aside = fixture->path("\\Proposals damaged 2026-12-15.db");
    QCOMPARE(QFileInfo::exists(aside), setAside);
    if (setAside) {
        QVERIFY2(told.contains("Proposals damaged 2026-12-15.db"), qPrintable(told));
        if (fault != "folder")
            QCOMPARE(readTestFile(aside), damagedBytes);
    }
    // The book works on, its copy follows, and no number is given twice.
    Proposal next = downAndFinal();
    QVERIFY(book->save(next).copyFollowed());
    QCOMPARE(next.number, backup ? 3 : 1);
    QCOMPARE(everyProposal(backupPath()), everyProposal(bookPath()));
}

// A journal beside the damaged file would be played into the restored book and damage
// it in turn: it does not stay beside the restored book.
void ProposalBookTest::aJournalLeftBesideADamagedFileGoesWithIt() {
    keepProposals(2);
    writeTestFile(bookPath(), QByteArray(4096, 'x'));
    writeTestFile(bookPath() + "-journal", QByteArray(2048, '\x01'));
    // One damaged book set aside earlier the same day keeps its name.
    writeTestFile(fixture->path("\\Proposals damaged 2026-12-15.db"), QByteArray());

    auto book = openBook();

    QVERIFY(!QFileInfo::exists(bookPath() + "-journal"));
    const QString aside = fixture->path("\\Proposals damaged 2026-12-15 (2).db");
    QVERIFY(QFileInfo::exists(aside));
    QCOMPARE(book->list().size(), 2);
}

void ProposalBookTest::aCopyThatCannotBeUsedIsSetAsideNeverOverwritten_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("asideName");
    QTest::newRow("one bad page") << "bad page"
                                  << "Proposals damaged 2026-12-15.db";
    QTest::newRow("not a database") << "garbage"
                                    << "Proposals damaged 2026-12-15.db";
    QTest::newRow("holds a proposal the book does not") << "ahead"
                                                        << "Proposals set aside 2026-12-15.db";
    QTest::newRow("the first format") << "first format"
                                      << "Proposals set aside 2026-12-15.db";
}

// The book is sound; its copy cannot serve as its copy. The copy's bytes are kept under a
// dated name, and a new copy is written.
void ProposalBookTest::aCopyThatCannotBeUsedIsSetAsideNeverOverwritten() {
    QFETCH(QString, fault);
    QFETCH(QString, asideName);
    keepProposals(30);
    if (fault == "bad page") {
        spoilPage(backupPath(), 5);
    } else if (fault == "garbage") {
        writeTestFile(backupPath(), QByteArray("not a database\n").repeated(300));
    } else if (fault == "ahead") {
        // Proposal 31 reached the copy but not the book, as a book put back by hand shows.
        {
            auto copyAsBook = std::make_unique<ProposalBook>(
                backupPath(), fixture->path("\\elsewhere\\Proposals.db"));
            Proposal extra = downAndFinal();
            QVERIFY(copyAsBook->save(extra).copyFollowed());
        }
        QVERIFY(QDir(fixture->path("\\elsewhere")).removeRecursively());
    } else {
        QVERIFY(QFile::remove(backupPath()));
        writeFirstFormatBook(backupPath(), "$1,500.00", {}, {});
    }
    const QByteArray copyBytes = readTestFile(backupPath());

    auto book = openBook();

    const QString told = book->takeOpeningNotice();
    QVERIFY2(told.contains(asideName), qPrintable(told));
    const QString aside = fixture->path("\\Backup\\" + asideName);
    QCOMPARE(readTestFile(aside), copyBytes);
    QCOMPARE(book->list().size(), 30);
    QCOMPARE(everyProposal(backupPath()), everyProposal(bookPath()));
    // A number that the set-aside copy gave is not given again.
    Proposal next = downAndFinal();
    QVERIFY(book->save(next).copyFollowed());
    QCOMPARE(next.number, fault == "ahead" ? 32 : 31);
}

// Without its book, a damaged copy cannot be restored: it is set aside, kept whole, a new
// book is started, and the numbers still readable in the copy are not given again.
void ProposalBookTest::aDamagedCopyWithoutItsBookIsSetAsideAndItsNumbersKept() {
    keepProposals(30);
    QVERIFY(QFile::remove(bookPath()));
    spoilPage(backupPath(), 5);
    const QByteArray copyBytes = readTestFile(backupPath());

    auto book = openBook();

    const QString told = book->takeOpeningNotice();
    QVERIFY2(told.contains("was missing") && told.contains("Proposals damaged 2026-12-15.db") &&
                 told.contains("new, empty book"),
             qPrintable(told));
    QCOMPARE(readTestFile(fixture->path("\\Backup\\Proposals damaged 2026-12-15.db")), copyBytes);
    QCOMPARE(book->list().size(), 0);
    QCOMPARE(book->nextNumber(), 31);
}

// A copy behind its book (an older copy put back) is written anew, and a journal beside the
// old copy is never played into the new one.
void ProposalBookTest::aCopyBehindIsWrittenAnewWithoutItsOldJournal() {
    keepProposals(2);
    const QByteArray older = readTestFile(backupPath());
    keepProposals(2);
    writeTestFile(backupPath(), older);
    writeTestFile(backupPath() + "-journal", QByteArray(512, '\x02'));

    auto book = openBook();

    QCOMPARE(book->takeOpeningNotice(), QString()); // behind is no fault: it just follows
    QVERIFY(!QFileInfo::exists(backupPath() + "-journal"));
    QCOMPARE(numbersIn(backupPath()), (QList<int>{1, 2, 3, 4}));
    QVERIFY(!QFileInfo::exists(fixture->path("\\Backup\\Proposals set aside 2026-12-15.db")));
}

// A lock on the copy is no damage: the copy stays as it is and whole, every change is kept
// in the book and said to have missed the copy, and once the lock goes the copy follows.
void ProposalBookTest::aLockedCopyIsAFaultAndFollowsOnceFree() {
    keepProposals(2);
    const QByteArray copyBytes = readTestFile(backupPath());
    {
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other program");
        other.setDatabaseName(backupPath());
        QVERIFY(other.open());
        QSqlQuery lock(other);
        QVERIFY(lock.exec("BEGIN EXCLUSIVE"));

        auto book = openBook();
        Proposal third = downAndFinal();
        const BookChange kept = book->save(third);
        QCOMPARE(third.number, 3);
        QVERIFY2(kept.copyFailure.contains("locked"), qPrintable(kept.copyFailure));
        QVERIFY(kept.copyFailureMessage("Proposal 3 has been kept in the book")
                    .startsWith("Proposal 3 has been kept in the book. Only its copy"));
        QCOMPARE(readTestFile(backupPath()), copyBytes);
        QVERIFY(!QDir(fixture->path("\\Backup")).entryList({"*damaged*", "*aside*"}).size());

        QVERIFY(lock.exec("ROLLBACK"));
        other.close();
        QVERIFY(book->setStatus(3, ProposalStatus::Printed).copyFollowed());
        QCOMPARE(everyProposal(backupPath()), everyProposal(bookPath()));
    }
    QSqlDatabase::removeDatabase("other program");
}

// The proposal is kept when only its copy fails; the failure names the Backup folder.
void ProposalBookTest::aBackupThatCannotBeWrittenLeavesTheChangeKept() {
    auto book = openBook();
    QVERIFY(QDir(fixture->path("\\Backup")).removeRecursively());
    fixture->writeFile("\\Backup", "a file where the Backup folder belongs");

    Proposal proposal = downAndFinal();
    const BookChange kept = book->save(proposal);
    QVERIFY(!kept.copyFollowed());
    QVERIFY2(kept.copyFailure.contains(fixture->path("\\Backup")), qPrintable(kept.copyFailure));
    QCOMPARE(proposal.number, 1);
    book.reset();
    QCOMPARE(numbersIn(bookPath()), QList<int>{1});
    QCOMPARE(fixture->readFile("\\Backup"), QByteArray("a file where the Backup folder belongs"));
}

// A book lost after proposals 31 to 33 were kept, restored from an older copy: 34 is next,
// from the book set aside earlier, and the restore says what the copy holds and its age.
void ProposalBookTest::numbersAreNeverGivenAgainAfterARestore() {
    keepProposals(30);
    const QByteArray olderCopy = readTestFile(backupPath());
    keepProposals(3);
    // The newer book, damaged in a way that leaves its numbers readable, set aside earlier.
    QVERIFY(QFile::rename(bookPath(), fixture->path("\\Proposals damaged 2026-12-01.db")));
    writeTestFile(backupPath(), olderCopy);
    QFile::remove(backupPath() + "-journal");

    auto book = openBook();

    QVERIFY2(book->takeOpeningNotice().contains("which holds 30 proposals"), "");
    QCOMPARE(book->list().size(), 30);
    QCOMPARE(book->nextNumber(), 34);
    Proposal next = downAndFinal();
    QVERIFY(book->save(next).copyFollowed());
    QCOMPARE(next.number, 34);
    book.reset();
    // The copy knows it too: a second loss cannot bring 31 back.
    QVERIFY(QFile::remove(bookPath()));
    QCOMPARE(openBook()->nextNumber(), 35);
}

void ProposalBookTest::aFirstFormatBookIsUpgradedOnce_data() {
    QTest::addColumn<QString>("price");
    QTest::addColumn<QStringList>("dates");
    QTest::addColumn<QStringList>("amounts");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<qint64>("priceCents");
    QTest::addColumn<int>("unreadable");
    QTest::newRow("made in the US")
        << "$1,500.50" << QStringList{"12/20/2026", "1/15/2027"}
        << QStringList{"$500.00", "$1,000.50"} << "en_US" << qint64(150050) << 0;
    QTest::newRow("made in Germany, opened in the US")
        << "1.500,50 €" << QStringList{"20.12.2026", "15.01.2027"}
        << QStringList{"500,00 €", "1.000,50 €"} << "de_DE" << qint64(150050) << 0;
    QTest::newRow("made in Britain")
        << "£1,500.50" << QStringList{"20/12/2026", "15/01/2027"}
        << QStringList{"£500.00", "£1,000.50"} << "en_GB" << qint64(150050) << 0;
    QTest::newRow("a price no locale reads")
        << "about fifteen hundred" << QStringList{"12/20/2026", "1/15/2027"}
        << QStringList{"$500.00", "$1,000.50"} << "en_US" << qint64(-1) << 1;
}

void ProposalBookTest::aFirstFormatBookIsUpgradedOnce() {
    QFETCH(QString, price);
    QFETCH(QStringList, dates);
    QFETCH(QStringList, amounts);
    QFETCH(QString, locale);
    QFETCH(qint64, priceCents);
    QFETCH(int, unreadable);
    writeFirstFormatBook(bookPath(), price, dates, amounts);

    auto book = openBook();

    const QString told = book->takeOpeningNotice();
    const QString kept = fixture->path("\\Backup\\Proposals before upgrade 2026-12-15.db");
    QVERIFY2(told.contains("Proposals before upgrade 2026-12-15.db"), qPrintable(told));
    QCOMPARE(told.contains("could not be read"), unreadable > 0);
    // The book as it was, kept whole: its text is all there.
    QCOMPARE(SqliteBook::highestNumberIn(kept), 3);
    const std::optional<Proposal> upgraded = book->load(2);
    QVERIFY(upgraded);
    QCOMPARE(upgraded->locale, locale);
    QCOMPARE(upgraded->price, priceCents < 0
                                  ? std::optional<Currency>()
                                  : std::optional<Currency>(Currency::fromCents(priceCents)));
    QCOMPARE(upgraded->payments.size(), 2);
    QCOMPARE(upgraded->payments[0].date, QDate(2026, 12, 20));
    QCOMPARE(upgraded->payments[1].amount, std::optional<Currency>(Currency::fromCents(100050)));
    QCOMPARE(upgraded->status, ProposalStatus::Printed);
    // Numbers go on after the highest the first book gave, deleted ones included.
    QCOMPARE(book->nextNumber(), 4);
    QCOMPARE(everyProposal(backupPath()), everyProposal(bookPath()));
    // Once: opened again, it says nothing and keeps no second old file.
    book.reset();
    QCOMPARE(openBook()->takeOpeningNotice(), QString());
    QCOMPARE(QDir(fixture->path("\\Backup")).entryList({"*before upgrade*"}).size(), 1);
}

// A full disk in the middle of a save: the save fails with the disk-full error, the book
// and its copy keep what they held, and the next save, with room again, goes on.
void ProposalBookTest::aFullDiskDuringASaveLeavesBothFilesWhole() {
    const QString folder = fixture->path("\\disk");
    QVERIFY(QDir().mkpath(folder));
    SmallDisk disk(folder, 1024 * 1024);
    if (!disk.mounted())
        QSKIP(qPrintable(disk.reason()));
    const QString path = folder + "/Proposals.db", copy = folder + "/Backup/Proposals.db";
    auto book = std::make_unique<ProposalBook>(path, copy);
    for (int i = 0; i < 2; ++i) {
        Proposal proposal = downAndFinal();
        QVERIFY(book->save(proposal).copyFollowed());
    }
    disk.fill(0);
    Proposal big = downAndFinal();
    big.body = QString(200000, u'x');
    try {
        const BookChange kept = book->save(big);
        QFAIL("a save on a full disk was reported kept");
    } catch (const RuntimeError& failure) {
        QCOMPARE(failure.number(), int(RuntimeError::DiskFull));
    }
    QCOMPARE(big.number, 0);
    disk.empty();
    QCOMPARE(numbersIn(path), (QList<int>{1, 2}));
    QCOMPARE(numbersIn(copy), (QList<int>{1, 2}));
    Proposal next = downAndFinal();
    QVERIFY(book->save(next).copyFollowed());
    QCOMPARE(next.number, 3);
    book.reset();
}

// A link planted in the book's place is neither followed nor replaced: the book refuses to
// open, says why, and the file it points to stays as it was.
void ProposalBookTest::aLinkInTheBooksPlaceIsRefused() {
    const QString outside = fixture->path("\\outside.db");
    writeTestFile(outside, "somebody else's file");
    QVERIFY(QFile::link(outside, bookPath()));
    try {
        openBook();
        QFAIL("a book was opened through a link");
    } catch (const RuntimeError& failure) {
        QVERIFY2(failure.description().contains("link"), qPrintable(failure.description()));
    }
    QCOMPARE(readTestFile(outside), QByteArray("somebody else's file"));
    QVERIFY(QFileInfo(bookPath()).isSymLink());
}

// Each customer once, from their newest proposal, names compared without case or accents;
// a book made before the customer index gets it at its next opening, with the same answer.
void ProposalBookTest::customersComeFromTheirNewestProposal() {
    {
        auto book = openBook();
        for (const CustomerBlock& customer :
             {CustomerBlock{"Hans Müller", "1 Alte Gasse", "Springfield", "IL", "62701", ""},
              CustomerBlock{"Pat Doe", "12 Elm Street", "Springfield", "IL", "62704", ""},
              CustomerBlock{"", "No name", "", "", "", ""},
              CustomerBlock{"hans muller", "9 Neue Straße", "Springfield", "IL", "62704", ""}}) {
            Proposal proposal = downAndFinal();
            proposal.customer = customer;
            QVERIFY(book->save(proposal).copyFollowed());
        }
    }
    const QList<CustomerBlock> expected{
        {"hans muller", "9 Neue Straße", "Springfield", "IL", "62704", ""},
        {"Pat Doe", "12 Elm Street", "Springfield", "IL", "62704", ""}};
    QCOMPARE(openBook()->customers(), expected);
    const auto hasIndex = [this] {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "look");
        db.setDatabaseName(bookPath());
        bool found = false;
        if (db.open()) {
            QSqlQuery query("SELECT count(*) FROM sqlite_master WHERE name = "
                            "'proposals_customer'",
                            db);
            found = query.next() && query.value(0).toInt() == 1;
        }
        db.close();
        return found;
    };
    QVERIFY(hasIndex());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "look");
        db.setDatabaseName(bookPath());
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec("DROP INDEX proposals_customer"));
        db.close();
    }
    QSqlDatabase::removeDatabase("look");
    QCOMPARE(openBook()->customers(), expected);
    QVERIFY(hasIndex());
    QSqlDatabase::removeDatabase("look");
}

LARKSPAN_TEST_MAIN(ProposalBookTest)
void ProposalBookTest::aCheckMadeAheadStandsOnlyForTheFileAsItWas_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("stands");
    QTest::newRow("unchanged") << "none" << true;
    QTest::newRow("written since by another program") << "written" << false;
    QTest::newRow("damaged since, its size and time kept") << "spoiled" << false;
    QTest::newRow("damaged before") << "damaged before" << false;
    QTest::newRow("a journal beside it since") << "journal" << false;
}

// The check made ahead is taken for a file only as the check found it, and once; the copy
// is checked too.
void ProposalBookTest::aCheckMadeAheadStandsOnlyForTheFileAsItWas() {
    QFETCH(QString, change);
    QFETCH(bool, stands);
    keepProposals(3);
    if (change == "damaged before")
        spoilSecondPage();
    checkAheadAndWait({bookPath(), backupPath()});
    if (change == "written") {
        {
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other program");
            other.setDatabaseName(bookPath());
            QVERIFY(other.open());
            QVERIFY(QSqlQuery(other).exec("PRAGMA user_version = 7"));
            other.close();
        }
        QSqlDatabase::removeDatabase("other program");
    } else if (change == "spoiled") {
        spoilSecondPage();
    } else if (change == "journal") {
        writeTestFile(bookPath() + "-journal", QByteArray());
    }
    QCOMPARE(SqliteBook::foundSoundAhead(bookPath()), stands);
    QVERIFY(!SqliteBook::foundSoundAhead(bookPath()));
    QVERIFY(SqliteBook::foundSoundAhead(backupPath()));
}

// The opening takes the check made ahead of the book and of its copy; damage done after the
// check is still found there, and the book comes back from its copy.
void ProposalBookTest::damageDoneAfterTheCheckAheadIsFoundAtTheOpening() {
    keepProposals(3);
    checkAheadAndWait({bookPath(), backupPath()});
    openBook();
    QVERIFY(!SqliteBook::foundSoundAhead(bookPath())); // taken by the opening
    QVERIFY(!SqliteBook::foundSoundAhead(backupPath()));

    checkAheadAndWait({bookPath(), backupPath()});
    spoilSecondPage();
    auto book = openBook();
    const QString told = book->takeOpeningNotice();
    QVERIFY2(told.contains("was damaged") && told.contains("set aside"), qPrintable(told));
    QCOMPARE(book->count(), 3);
}

#include "tst_proposal_book.moc"
