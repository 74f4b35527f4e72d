#pragma once

#include "Proposal.h"
#include "ProposalSearch.h"
#include "ServerBook.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class BookDialect;
class QSqlDriver;
namespace BookSchema {
enum class Listing;
} // namespace BookSchema
class QTemporaryDir;
namespace SqliteBook {
class Connection;
struct Examination;
} // namespace SqliteBook

// What became of a change in the book's copy in Backup. The change itself is made in the
// book when a change returns; a failure of the book is thrown.
struct BookChange {
    QString copyFailure; // why the copy could not take the change; empty when it did
    bool copyFollowed() const { return copyFailure.isEmpty(); }
    // What to tell when the copy did not follow: the change that was made (`done`,
    // "Proposal 7 has been deleted"), then that only the copy failed, and why.
    QString copyFailureMessage(const QString& done) const;
};

// A change to a proposal in the office book, as the server recorded it.
struct ProposalChange {
    enum class What { Kept, Changed, Status, Deleted };
    What what = What::Kept;
    QDateTime at;
    QString login; // the server's user that made it
    // For What::Status: the status given, and the one it had.
    ProposalStatus status = ProposalStatus::Printed;
    ProposalStatus wasStatus = ProposalStatus::Printed;
    // In a few words: "kept", "changed", "printed", "marked accepted", "marked open" ...
    QString words() const;
};

// A proposal read from elsewhere (an export of a book), with the money received for it.
struct ImportedProposal {
    Proposal proposal; // its number kept where the book has none such, else a new one
    QList<Receipt> receipts;
    QList<ProposalEvent> events;
    // A number the office book gave this computer ahead (reserved): kept in the office book
    // though it lies below its next number.
    bool reservedNumber = false;
};

// The proposal book: every proposal that went to the printer dialog, numbered 1, 2, 3 ...
// in one SQLite file, with a copy in Backup that takes every change in the same
// transaction as the book (the copy is attached to the book's connection, and SQLite
// commits the two files together or not at all).
//
// Opening the book for writing examines it after any interrupted transaction has been
// rolled back. A damaged book (as SQLite judges it) is set aside under a dated name with its
// journal and restored from the copy; a book that cannot be opened for another reason (a
// lock, a permission, an I/O failure) is an error with a message and stays where it is. A
// copy that is damaged, or that holds what the book does not, is set aside too and written
// anew; a copy one or more changes behind is written anew. The next number is the highest
// ever seen in the book, its copy and the files set aside, plus one. What opening did is
// told by takeOpeningNotice().
//
// Opened read-only (the command line), the book writes nothing in the data folder: a book
// with an interrupted transaction or in an older format is read from a private copy, and a
// missing or damaged book is an error that says to start the program to restore it.
class ProposalBook {
public:
    // SetUp: for the office book only, as its owner: makes its tables where there are none
    // and brings those of an earlier Larkspan up to date, then uses it as ReadWrite does.
    enum class Access { ReadWrite, ReadOnly, SetUp };

    ProposalBook(const QString& path, const QString& backupPath, Access access = Access::ReadWrite);
    // The office book on a PostgreSQL server, shared by the estimators of one business: the
    // same tables and queries, its numbers from the server. Its tables are made only when it
    // is opened to be set up (Access::SetUp, by their owner; what was done is told by
    // takeOpeningNotice()): using it needs only the rights to read and write their rows, and
    // a database without the book, or with the book of an earlier Larkspan, is a failure that
    // says who sets it up and how. A server that cannot be reached, or a database the book
    // cannot use, is thrown with a message in plain words. Its backups are the server's, not
    // the Backup folder's. Opened for reading only (the command line's readings, Test
    // Connection), it changes nothing on the server.
    explicit ProposalBook(const ServerBook::ServerAddress& server,
                          Access access = Access::ReadWrite);
    ~ProposalBook();
    ProposalBook(const ProposalBook&) = delete;
    ProposalBook& operator=(const ProposalBook&) = delete;

    // Proposals.db in the data folder, and its copy in Backup.
    static QString defaultPath();
    static QString defaultBackupPath();

    // The book's file; for the office book, its server's address.
    QString path() const { return m_path; }
    bool isOnServer() const { return m_server != nullptr; }
    // Tells books apart: every book opened gets a number of its own.
    int generation() const { return m_generation; }
    // Where the book is kept, in plain words for the user.
    QString place() const;
    // For the office book: the object whose QSqlDriver::notification signal tells that
    // another estimator has changed the book; nullptr for a book on this computer.
    QSqlDriver* changeNotifier();
    // True once the office book's connection has been found lost: the book is of no more
    // use, and the next TheBook() connects again.
    bool connectionLost() const { return m_connectionLost; }

    // While the office book cannot be reached, this computer's book keeps new proposals
    // marked "waiting for the office book".
    void setWaitingForOffice(bool waiting) { m_waitingForOffice = waiting; }
    // Meanwhile, the numbers the office book gave this computer ahead: a new proposal takes
    // the next of them (its page carries the office's own number, which the move back
    // keeps), and this computer's next number only when none is left.
    void useReservedNumbers(std::function<std::optional<int>()> next) {
        m_reservedNumber = std::move(next);
    }
    // For the office book: `count` of its numbers given to this computer ahead, never to
    // another estimator. A failure is thrown.
    QList<int> reserveNumbers(int count);
    // The proposals so marked, by number.
    QList<int> waitingForOffice() const;
    // The detail of the "waiting for the office book" event of a proposal kept under a
    // number the office book gave ahead, which the move keeps.
    static QString officeNumberMark() { return QStringLiteral("office number"); }
    // While this computer's book stands in for the office book: a proposal of it that was not
    // kept here meanwhile is the office book's (a copy of it, or another proposal under its
    // number), and a change to it would never reach the office book. Such a change (a status,
    // money received, a reprint, a deletion) is refused, thrown with the reason, before
    // anything is written.
    void refuseChangeWhileAway(int number) const;
    // In plain words, what opening did to a damaged or missing file; empty when nothing.
    // Told once: taking it empties it.
    QString takeOpeningNotice();
    // Adds to what takeOpeningNotice() tells.
    void tellOnce(const QString& notice);

    // For the office book: its numbers raised so that the next one given is above `highest`
    // (a number this computer saw given there before the database was made anew); true when
    // they were raised. A failure is thrown.
    bool raiseNumbersAbove(int highest);
    // The number that the next new proposal gets. Numbers are never given twice, also
    // when the last proposal was deleted or the book was restored from its copy. A book
    // with no number left below ProposalRules::HighestNumber is a failure, thrown.
    int nextNumber() const;
    // Keeps the proposal: a new one (number 0) gets the next number, written into it once
    // it is kept; one with a number replaces the proposal of that number.
    [[nodiscard]] BookChange save(Proposal& proposal);
    std::optional<Proposal> load(int number) const;
    // How many proposals the book holds.
    int count() const;
    // What the connection keeps of the book's pages given back, after a long reading.
    void releaseMemory();
    // Every proposal by number, or those that match the search.
    QList<ProposalSummary> list(const ProposalSearch& search = ProposalSearch()) const;
    // Every proposal by number, each handed on as it is read, none gathered: the book's list
    // for a reader that goes through it once. Without the text unless `withText`.
    // By number falling when `order` is descending; from beyond the number `beyond` (none
    // when 0) and at most `limit` of them (all when 0).
    void eachListed(const std::function<void(const ProposalSummary&)>& visit, bool withText = false,
                    int beyond = 0, int limit = 0, Qt::SortOrder order = Qt::AscendingOrder) const;
    // Every proposal by number with what a table of them shows: the customer's name and
    // telephone, but not the address, not the business and not the text. The proposal
    // handed on is one object, filled anew for each.
    // By number falling when `order` is descending; from beyond the number `beyond` (none
    // when 0) and at most `limit` of them (all when 0).
    void eachForTable(const std::function<void(const Proposal&)>& visit,
                      Qt::SortOrder order = Qt::AscendingOrder, int beyond = 0,
                      int limit = 0) const;
    // Every proposal whole, by number, with the money received and its events (those of the
    // office's waiting aside), each handed on as it is read: what an export writes. Four
    // readings of the book in all, not four a proposal.
    void eachWhole(const std::function<void(const ImportedProposal&)>& visit) const;
    // The proposals of these numbers, with their text, by number; those not in the book are
    // left out.
    void eachListedOf(const QList<int>& numbers,
                      const std::function<void(const ProposalSummary&)>& visit) const;
    // The first `length` characters of a proposal's text; empty when there is no such
    // proposal.
    QString textStart(int number, int length) const;
    // The same of every proposal, by number.
    void eachTextStart(int length,
                       const std::function<void(int number, const QString& start)>& visit) const;
    // The status, with the day it came to be for Accepted and Declined (and none for the
    // others). A proposal that is not in the book is no failure: nothing changes.
    [[nodiscard]] BookChange setStatus(int number, ProposalStatus status, const QDate& on = {});
    [[nodiscard]] BookChange remove(int number);

    // What happened to a kept proposal: its reprints and e-mails, oldest first.
    [[nodiscard]] BookChange recordEvent(int number, const ProposalEvent& event);
    QList<ProposalEvent> events(int number) const;
    // For the office book: who kept, changed, marked or deleted the proposal and when, oldest
    // first, as the server recorded it. None for this computer's book, whose one user is
    // its owner.
    QList<ProposalChange> changes(int number) const;

    // Money received against a payment of the proposal's plan, oldest first. A receipt the
    // book's rules refuse (ProposalRules::problemWithReceipt, on today's date) is thrown
    // with the reason, and nothing is kept.
    [[nodiscard]] BookChange recordReceipt(int number, const Receipt& receipt);
    // Takes back the `index`-th money received (oldest first), recorded by mistake; the
    // proposal's history keeps what was taken back ("receipt removed").
    [[nodiscard]] BookChange removeReceipt(int number, int index);
    QList<Receipt> receipts(int number) const;
    // Every payment of an accepted proposal not yet received in full, by due date.
    QList<DuePayment> paymentsDue() const;

    // Keeps every one of the proposals, all or none, in one change: each under its own
    // number where that is free in the book, otherwise under the next number. The numbers
    // given are written into them. Saved texts under names the book has not got come in the
    // same change.
    struct SavedText;
    [[nodiscard]] BookChange importProposals(QList<ImportedProposal>& proposals,
                                             const QList<SavedText>& texts = {});
    // The same for proposals read from elsewhere one at a time, never held together (a large
    // import): `wanted` holds the number each asks for (0 for none), and `rows` hands every
    // one of them to its `write`, in that order, each time it is called (the book and its
    // copy are written in turn), stopping where `write` says false; false with `why` for one
    // that could not be read. The numbers given are put in `given`.
    using ImportRows = std::function<bool(const std::function<bool(const ImportedProposal&)>& write,
                                          QString& why)>;
    [[nodiscard]] BookChange importProposals(const QList<int>& wanted, const ImportRows& rows,
                                             const QList<SavedText>& texts, QList<int>& given);
    // The number of a kept proposal with the same date, customer, price and text; 0 for none.
    int numberOfSame(const Proposal& proposal) const;
    // The number of a kept proposal that is the same page in every field and payment (its
    // number and status aside): a copy of `proposal` kept before; 0 for none.
    int numberOfCopy(const Proposal& proposal) const;

    // Every customer of the book, the most recent first, each once with the six fields of
    // their newest proposal (names compared without case or accents); no nameless ones.
    QList<CustomerBlock> customers() const;

    // Texts kept for reuse, by name; saving under a name that is there replaces its text.
    struct SavedText {
        QString name;
        QString body;
        bool operator==(const SavedText&) const = default;
    };
    QList<SavedText> savedTexts() const;
    [[nodiscard]] BookChange saveText(const SavedText& text);
    // False when `to` is taken by another text.
    [[nodiscard]] std::optional<BookChange> renameText(const QString& from, const QString& to);
    [[nodiscard]] BookChange removeText(const QString& name);

private:
    // Writes one change into the database under the prefix ("main.", "copy.").
    using Write = std::function<bool(QSqlDatabase& db, const QString& prefix, QSqlError& error)>;

    void openReadWrite();
    void openReadOnly();
    void setUpServerBook();
    // A number of its own for a new proposal, inside the change's transaction.
    std::optional<int> takeNumber(QSqlDatabase& db, QSqlError& error);
    void connect(const QString& path);
    // Restores the book from its copy, or starts a new one; `what` tells what became of
    // the book, `setAsideBook` where a damaged one went.
    void startFromCopy(const QString& what, const QString& setAsideBook);
    void createBook();
    void upgradeOldBook(bool keepOldFile);
    void readPrivateCopy();
    void raiseNextNumber(int highestSeen);
    // The highest number this computer's book has given.
    qint64 lastGiven() const;
    int highestNumberSeen() const;
    void followCopy();
    void addLaterIndexes();
    // The numbers of the kept proposals with the proposal's date, customer, price and text.
    QList<int> numbersOfSame(const Proposal& proposal) const;
    void writeCopyWhole();
    QString setAside(const QString& path, const QString& kind);
    void tell(const QString& notice);

    BookChange change(const QString& what, const Write& write,
                      const std::function<void()>& committed = {});
    bool commitTogether(const QStringList& prefixes, const Write& write, QSqlError& error);
    [[noreturn]] void fail(const QString& what, const QString& problem, int number) const;
    [[noreturn]] void failOn(const QString& what, const QSqlError& error) const;

    QSqlDatabase& db() const;
    // The proposals' columns of `listing` that `select` reads, each proposal handed on; a
    // failure thrown.
    void readRows(const QString& select, BookSchema::Listing listing,
                  const std::function<void(const Proposal&)>& visit) const;
    // What the change in hand tells the other estimators' windows: nothing, or that anything
    // may have changed (an empty list, until announce()), or the proposals of these numbers.
    void announce(int number) {
        if (m_announced && !m_announced->contains(number))
            m_announced->append(number);
    }
    void announceNothing() { m_announced.reset(); }
    // Held while the book waits on the office server, so that a server that gives no answer
    // at all is given up (ServerBook::Connection::Answering); nothing on this computer.
    ServerBook::Connection::Answering answer() const {
        return ServerBook::Connection::Answering(m_server.get());
    }
    // A long reading or writing goes on: the wait for the server starts anew at each row.
    void stillWorking() const {
        if (m_server)
            m_server->alive();
    }
    bool hasBook() const { return m_connection != nullptr || m_server != nullptr; }

    QString m_path;
    QString m_backupPath;
    Access m_access;
    std::unique_ptr<SqliteBook::Connection> m_connection;
    std::unique_ptr<ServerBook::Connection> m_server;
    // Where the SQL differs between the file and the server; gone before the connection.
    std::unique_ptr<BookDialect> m_dialect;
    // How the book's own tables are named in a change: "main." in the file, none on a server.
    QString m_bookPrefix = QStringLiteral("main.");
    bool m_connectionLost = false;
    std::optional<QList<int>> m_announced;
    int m_generation = 0;
    bool m_waitingForOffice = false;
    std::function<std::optional<int>()> m_reservedNumber;
    QSet<int> m_acceptedNumbers; // an import's reserved numbers, kept below the next
    std::unique_ptr<QTemporaryDir> m_privateCopy; // read-only: where the book is read
    bool m_copyAttached = false;
    QString m_copyProblem; // why the copy does not follow the book, while it does not
    QString m_notice;
};
