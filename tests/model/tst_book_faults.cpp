#include "BookSamples.h"
#include "BookTool.h"
#include "ProposalBook.h"
#include "RuntimeError.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace BookSamples;

// The book in a process of its own, met by the faults that only a process meets: killed
// at each step of a save, left with a transaction half done, run as a user who may not
// read it.
class BookFaultsTest : public QObject {
    Q_OBJECT
private slots:
    void init() { fixture = std::make_unique<ProgramFixture>(); }
    void cleanup() { fixture.reset(); }

    void killedAtEachStepOfASaveTheBookAndItsCopyAgree();
    void aTransactionLeftInTheCopyIsRolledBackNeverEmptied_data();
    void aTransactionLeftInTheCopyIsRolledBackNeverEmptied();
    void aBookThatMayNotBeReadIsAnErrorNotDamage();
    void aLinkAtTheJournalIsNamed();

private:
    QString folder() const { return fixture->appFolder() + "/data"; }
    QString bookPath() const { return folder() + "/Proposals.db"; }
    QString backupPath() const { return folder() + "/Backup/Proposals.db"; }
    // A book of two proposals with its copy, written by book_tool.
    void keepTwoProposals() const {
        const ToolRun run = runBookTool({"save", folder(), "2"});
        QVERIFY2(run.exitCode == 0 && !run.killed, qPrintable(run.errors));
    }

    std::unique_ptr<ProgramFixture> fixture;
};

// Killed at every step at which a save writes, syncs, renames or removes a file, the next
// opening finds the book and its copy holding the same proposals, with nothing to repair,
// and the next number is one never given.
void BookFaultsTest::killedAtEachStepOfASaveTheBookAndItsCopyAgree() {
    keepTwoProposals();
    const QMap<QString, QByteArray> before = filesBelow(folder());
    int killed = 0;
    for (int step = 1;; ++step) {
        putFilesBack(folder(), before);
        const ToolRun run = runBookTool({"save", folder(), "1"}, step);
        if (!run.killed) {
            QCOMPARE(run.exitCode, 0);
            QCOMPARE(highestKept(run.output), 3);
            break;
        }
        ++killed;
        QVERIFY2(step < 500, "the save never ended");
        auto book = std::make_unique<ProposalBook>(bookPath(), backupPath());
        const QString told = book->takeOpeningNotice();
        QVERIFY2(told.isEmpty(), qPrintable(QStringLiteral("step %1: %2").arg(step).arg(told)));
        const QList<int> numbers = numbersIn(bookPath());
        QVERIFY2(numbers == (QList<int>{1, 2}) || numbers == (QList<int>{1, 2, 3}),
                 qPrintable(QStringLiteral("step %1").arg(step)));
        if (highestKept(run.output) == 3)
            QCOMPARE(numbers, (QList<int>{1, 2, 3}));
        QCOMPARE(book->nextNumber(), numbers.last() + 1);
        book.reset();
        QCOMPARE(numbersIn(backupPath()), numbers);
        QCOMPARE(everyProposal(backupPath()), everyProposal(bookPath()));
    }
    QVERIFY(killed > 0);
}

void BookFaultsTest::aTransactionLeftInTheCopyIsRolledBackNeverEmptied_data() {
    QTest::addColumn<QString>("journal");
    QTest::addColumn<QString>("book");
    QTest::addColumn<int>("proposals");
    for (const char* book : {"missing", "damaged"}) {
        QTest::addRow("its own journal, the book %s", book) << "own" << book << 2;
        QTest::addRow("a journal of an older file, the book %s", book) << "older" << book << 5;
    }
}

// The copy was left with a transaction half done (the program killed while its journal
// was there), and then the book was lost. The copy's journal is rolled back, or, where it
// belongs to an older file, never played; the copy is never judged unusable for it, nor
// emptied, and the book is restored from it.
void BookFaultsTest::aTransactionLeftInTheCopyIsRolledBackNeverEmptied() {
    QFETCH(QString, journal);
    QFETCH(QString, book);
    QFETCH(int, proposals);
    keepTwoProposals();
    const QMap<QString, QByteArray> before = filesBelow(folder());
    const QString copyJournal = backupPath() + "-journal";
    const bool found = leaveSaveHalfDone(folder(), backupPath());
    QVERIFY2(found, "no save left a transaction in the copy");
    if (journal == "older") {
        // The journal stays; its transaction has long ended (its super-journal is gone), and
        // the copy has gone on to five proposals since.
        const QByteArray leftOver = readTestFile(copyJournal);
        putFilesBack(folder(), before);
        const ToolRun more = runBookTool({"save", folder(), "3"});
        QCOMPARE(more.exitCode, 0);
        writeTestFile(copyJournal, leftOver);
        QVERIFY(QDir(folder()).entryList({"Proposals.db-mj*"}, QDir::Files).isEmpty());
    }
    if (book == "missing")
        QVERIFY(QFile::remove(bookPath()));
    else
        writeTestFile(bookPath(), QByteArray("damaged\n").repeated(1000));
    QFile::remove(bookPath() + "-journal");

    auto opened = std::make_unique<ProposalBook>(bookPath(), backupPath());

    const QString told = opened->takeOpeningNotice();
    QVERIFY2(told.contains(QStringLiteral("which holds %1 proposals").arg(proposals)),
             qPrintable(told));
    QCOMPARE(opened->list().size(), proposals);
    QVERIFY(QDir(folder() + "/Backup").entryList({"*damaged*", "*aside*"}).isEmpty());
    Proposal next = downAndFinal();
    QVERIFY(opened->save(next).copyFollowed());
    QVERIFY(next.number > proposals);
    opened.reset();
    QCOMPARE(everyProposal(backupPath()), everyProposal(bookPath()));
}

// As a user who may not read the book, the book is not opened, and nothing else happens:
// no file is set aside or restored, the copy is untouched, and once the permission is
// given back the numbers go on where they were.
void BookFaultsTest::aBookThatMayNotBeReadIsAnErrorNotDamage() {
    if (::geteuid() != 0)
        QSKIP("needs root to run the book as another user (nobody)");
    const QStringList asNobody{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    if (QProcess::execute("setpriv",
                          {"--reuid=65534", "--regid=65534", "--clear-groups", "--", "true"}) != 0)
        QSKIP("setpriv cannot run a program as nobody here");
    QVERIFY(QDir().mkpath(folder()));
    QVERIFY(::chown(QFile::encodeName(folder()).constData(), 65534, 65534) == 0);
    QVERIFY(::chmod(QFile::encodeName(fixture->appFolder()).constData(), 0755) == 0);
    const ToolRun first = runBookTool({"save", folder(), "3"}, 0, asNobody);
    QVERIFY2(first.exitCode == 0, qPrintable(first.errors));
    QVERIFY(QFile::setPermissions(bookPath(), QFileDevice::Permissions()));
    const QMap<QString, QByteArray> before = filesBelow(folder());

    for (const QStringList& arguments :
         {QStringList{"open", folder()}, QStringList{"save", folder(), "1"}}) {
        const ToolRun refused = runBookTool(arguments, 0, asNobody);
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.errors.contains("permission", Qt::CaseInsensitive),
                 qPrintable(refused.errors));
        QCOMPARE(filesBelow(folder()), before);
    }

    QVERIFY(QFile::setPermissions(bookPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const ToolRun after = runBookTool({"save", folder(), "1"}, 0, asNobody);
    QVERIFY2(after.exitCode == 0, qPrintable(after.errors));
    QCOMPARE(highestKept(after.output), 4);
}

// A link planted where SQLite writes the book's journal: the opening names it, and nothing is
// written where it leads.
void BookFaultsTest::aLinkAtTheJournalIsNamed() {
    const QString book = fixture->path("\\Proposals.db");
    const QString copy = fixture->path("\\Backup\\Proposals.db");
    {
        ProposalBook kept(book, copy);
        Proposal proposal = BookSamples::downAndFinal();
        QVERIFY(kept.save(proposal).copyFollowed());
    }
    QTemporaryDir outside;
    const QString target = outside.filePath("elsewhere");
    QVERIFY(QFile::link(target, book + "-journal"));
    try {
        ProposalBook opened(book, copy);
        QFAIL("the book was opened through a link at its journal");
    } catch (const RuntimeError& failure) {
        QVERIFY2(failure.description().contains(book + "-journal is a link to another place"),
                 qPrintable(failure.description()));
    }
    QVERIFY(!QFileInfo::exists(target));
}

LARKSPAN_TEST_MAIN(BookFaultsTest)
#include "tst_book_faults.moc"
