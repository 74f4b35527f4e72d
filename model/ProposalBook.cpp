/*
 * Keeps proposals behind one set of methods in either of two stores: an SQLite file with a copy in
 * Backup, or a PostgreSQL database shared by an office. Opening a file examines it, then restores,
 * upgrades, sets aside or creates as needed, and attaches the copy. Once the book is open, changes
 * go through change(), which runs the same writing for the book and then for its copy in one
 * transaction; numbers and revisions are worked out for the book and reused for the copy. Failures
 * leave as RuntimeError through fail() and failOn(). Readings test hasBook() first and give
 * nothing without one.
 */
#include "ProposalBook.h"

#include "AppInfo.h"
#include "BookDialect.h"
#include "BookSchema.h"
#include "BookUpgrade.h"
#include "CheckAhead.h"
#include "Clock.h"
#include "FileReplacement.h"
#include "FileSystem.h"
#include "ProgramSettings.h"
#include "ProposalRules.h"
#include "RuntimeError.h"
#include "SearchText.h"
#include "SqliteBook.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QVariant>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using SqliteBook::Connection;
using SqliteBook::Examination;
using SqliteBook::Health;

namespace {

// The name under which the copy in Backup is attached to the book's connection.
const QString CopySchema = QStringLiteral("copy_book");
// These prefixes go before table names in statements that must reach a certain file. A bare table
// name means the book, since SQLite looks in main before it looks in attached databases; readings
// rely on that while the copy is attached.
const QString Main = QStringLiteral("main.");
const QString Copy = CopySchema + u'.';

QString fileName(const QString& path) {
    return QFileInfo(path).fileName();
}

// A plain file of no bytes: what a full disk leaves of a book that was never written.
bool isEmptyFile(const QString& path) {
    // lstat looks at the name itself, so a link is not a regular file here, even one that points
    // to an empty file.
    struct stat entry {};
    return ::lstat(QFile::encodeName(path).constData(), &entry) == 0 && S_ISREG(entry.st_mode) &&
           entry.st_size == 0;
}

void removeWithCompanions(const QString& path) {
    // The companions go first. Were the program cut short after the file alone was removed, a
    // journal left behind would meet the next file of that name and be applied to it.
    for (const QString& suffix : SqliteBook::companionSuffixes())
        RemoveEntry(path + suffix);
    RemoveEntry(path);
}

// The waiting mark's detail on a proposal that took a number the office book gave ahead.
const QString OfficeNumberMark = ProposalBook::officeNumberMark();

// How a database without the book is told, as the dialog that sets it up looks for it.
const QString NoOfficeBookYet = QStringLiteral("there is no office book yet in");

QString newerBookProblem(const QString& database, int version) {
    // Both the ordinary opening and the set-up refuse such a book before they touch it, since this
    // program does not know what its tables hold.
    return QStringLiteral("the book in the database %1 was made by a newer Larkspan (version %2 "
                          "of its tables; this one knows %3). Install the newer Larkspan on "
                          "this computer")
        .arg(database)
        .arg(version)
        .arg(BookSchema::Version);
}

QString proposalsCount(int count) {
    return count == 1 ? QStringLiteral("1 proposal") : QStringLiteral("%1 proposals").arg(count);
}

// A statement the server could not prepare (a lock it waited for too long, a table it may
// not read): Qt SQL goes on to run it as if prepared, and that failure hides this one. The
// first such failure of a change or a reading is the one told.
QSqlError& prepareFailure() {
    // One slot serves the whole process, whichever book or query failed. It has to be emptied once
    // it is told: failureOf() and failOn() do so by exchange, and change() clears it before it
    // begins.
    static QSqlError failure;
    return failure;
}

void prepareChecked(QSqlQuery& query, const QString& statement) {
    // The caller is not told of the failure here. It binds its values and executes as usual, the
    // execution fails, and run() or failureOf() then brings out the failure kept here. A second
    // failure does not replace the first, which is nearer the cause.
    if (!query.prepare(statement) && !prepareFailure().isValid())
        prepareFailure() = query.lastError();
}

// The failure of a statement, or of its preparation before it.
QSqlError failureOf(const QSqlQuery& query) {
    // Taking the kept failure empties the slot, so that it does not hide the real error of a later
    // statement.
    if (prepareFailure().isValid())
        return std::exchange(prepareFailure(), QSqlError());
    return query.lastError();
}

bool run(QSqlQuery& query, QSqlError& error) {
    // The error is written on failure alone, so one object can be handed through a chain of
    // statements and examined at the end.
    if (query.exec())
        return true;
    error = failureOf(query);
    return false;
}

// One event of a proposal, under `seq`, into the database under `prefix`.
bool insertEvent(QSqlDatabase& db, const QString& prefix, int number, int seq,
                 const ProposalEvent& event, QSqlError& error) {
    QSqlQuery query(db);
    prepareChecked(query, QStringLiteral("INSERT INTO %1proposal_events (number, seq, kind, "
                                         "happened_on, detail) VALUES (?, ?, ?, ?, ?)")
                              .arg(prefix));
    // Values are bound by position, so this list must stay in the order of the columns named in
    // the statement.
    for (const QVariant& value :
         {QVariant(number), QVariant(seq), QVariant(eventKindName(event.kind)),
          BookSchema::dateValue(event.date), QVariant(event.detail)})
        query.addBindValue(value);
    return run(query, error);
}

// Money received for a proposal, under `seq`, into the database under `prefix`.
bool insertReceipt(QSqlDatabase& db, const QString& prefix, int number, int seq,
                   const Receipt& receipt, QSqlError& error) {
    // The slot names the payment of the plan and can repeat, since a payment may be received in
    // parts. The sequence number is what tells two receipts of one proposal apart.
    QSqlQuery query(db);
    prepareChecked(query, QStringLiteral("INSERT INTO %1receipts (number, seq, slot, received_on, "
                                         "amount_cents) VALUES (?, ?, ?, ?, ?)")
                              .arg(prefix));
    for (const QVariant& value :
         {QVariant(number), QVariant(seq), QVariant(receipt.slot),
          BookSchema::dateValue(receipt.date), BookSchema::centsValue(receipt.amount)})
        query.addBindValue(value);
    return run(query, error);
}

// A statement without values, run as it is: a server prepares only what reads or writes
// rows, never what makes tables.
bool runStatement(QSqlDatabase& db, const QString& statement, QSqlError& error) {
    QSqlQuery query(db);
    if (query.exec(statement))
        return true;
    // Nothing is prepared here, so the query's own error is the one to tell and prepareFailure()
    // is not consulted.
    error = query.lastError();
    return false;
}

// One value of a query of one row; an invalid value when it fails.
QVariant valueOf(QSqlDatabase& db, const QString& statement, const QVariantList& values = {}) {
    QSqlQuery query(db);
    prepareChecked(query, statement);
    for (const QVariant& value : values)
        query.addBindValue(value);
    // A failed statement and a result without rows both come back as an invalid value, which
    // toInt() reads as 0. Callers that add 1 to it therefore begin at 1 when there is nothing yet.
    // A failed preparation stays in prepareFailure().
    if (!query.exec() || !query.next())
        return {};
    return query.value(0);
}

// The proposal under `number`, with the payments of its plan, into the database under
// `prefix`; whatever that number held before is replaced.
// `replace` false: the number is new, and a proposal already under it is a failure (two
// estimators given one number), never overwritten.
bool writeProposal(QSqlDatabase& db, const QString& prefix, const Proposal& proposal, int number,
                   int revision, QSqlError& error, bool replace = true) {
    QSqlQuery query(db);
    // Only the plan and the proposal's own row are deleted here, as they are written again below.
    // Receipts and events are not part of what is written, so this function has no statement for
    // them; remove() deletes those.
    for (const QString& table : {QStringLiteral("payments"), QStringLiteral("proposals")}) {
        if (!replace)
            break;
        prepareChecked(query,
                       QStringLiteral("DELETE FROM %1%2 WHERE number = ?").arg(prefix, table));
        query.addBindValue(number);
        if (!run(query, error))
            return false;
    }
    // Column names, placeholders and values all come from this one list, so they stay in step when
    // a column is added. The revision is not in the list, which is why it stands first in the
    // statement and is bound first.
    const QList<BookSchema::ProposalColumn>& columns = BookSchema::proposalColumns();
    prepareChecked(query, QStringLiteral("INSERT INTO %1proposals (revision, %2) VALUES (?, %3)")
                              .arg(prefix, BookSchema::proposalColumnList(),
                                   BookSchema::placeholders(int(columns.size()))));
    query.addBindValue(revision);
    // The number goes into a copy of the proposal, because the columns read it from there. The
    // caller's own proposal keeps number 0 until the change is committed, and save() depends on
    // that.
    Proposal numbered = proposal;
    numbered.number = number;
    for (const BookSchema::ProposalColumn& column : columns)
        query.addBindValue(column.write(numbered));
    if (!run(query, error))
        return false;

    QSqlQuery payment(db);
    prepareChecked(
        payment,
        QStringLiteral("INSERT INTO %1payments (number, slot, due_on, amount_cents) VALUES (?, "
                       "?, ?, ?)")
            .arg(prefix));
    // The slot is the payment's place in the list, from 0. A payment without a date or an amount
    // gets a row as well, so that load(), reading by slot, gives back the same list with each
    // payment in its place.
    for (int slot = 0; slot < proposal.payments.size(); ++slot) {
        payment.addBindValue(number);
        payment.addBindValue(slot);
        payment.addBindValue(BookSchema::dateValue(proposal.payments[slot].date));
        payment.addBindValue(BookSchema::centsValue(proposal.payments[slot].amount));
        if (!run(payment, error))
            return false;
    }
    return true;
}

// What the copy in Backup was found to be.
struct CopyLook {
    // The problem is filled for a fault alone, and the count of proposals for a usable copy alone.
    // Missing also covers a link in the copy's place and a file of no bytes.
    enum class State { Missing, Usable, Damaged, Fault } state = State::Missing;
    QString problem;
    int proposals = 0;
};

// Looks at the copy in its own read-write connection, so that a transaction it was left
// in the middle of is rolled back before anything is judged. A link in the copy's place is
// no copy: it is replaced by a new copy, never read or written through.
CopyLook lookAtCopy(const QString& path) {
    if (IsSymbolicLink(path) || !PathExists(path))
        return {};
    // A copy of no bytes counts as none. It is cleared away with its companions so that a new copy
    // can take the name.
    if (isEmptyFile(path)) {
        removeWithCompanions(path);
        return {};
    }
    Connection connection(path, Connection::Mode::ReadWrite, 1000);
    const Examination found = SqliteBook::examine(connection.db());
    switch (found.health) {
    // A copy of the old format is usable too: startFromCopy() restores it first and upgrades it in
    // the book's place.
    case Health::Sound:
    case Health::Old: {
        const QVariant count =
            valueOf(connection.db(), QStringLiteral("SELECT count(*) FROM proposals"));
        return {CopyLook::State::Usable, {}, count.toInt()};
    }
    case Health::Damaged:
        return {CopyLook::State::Damaged, {}, 0};
    case Health::Fault:
        break;
    }
    // A copy that cannot be judged now is not called damaged. startFromCopy() refuses to go on and
    // followCopy() leaves the file where it is, so a copy that is merely out of reach for a moment
    // is neither set aside nor written over.
    return {CopyLook::State::Fault, found.problem, 0};
}

// What a book holds, summed up in one row (BookSchema::contentSignatureQuery).
QVariantList contentSignature(QSqlDatabase& db, const QString& prefix) {
    // followCopy() compares this row for the book and for the copy, in place of comparing the
    // tables row by row. The list has one value for each column, and is empty when the query gives
    // nothing.
    QSqlQuery query(db);
    QVariantList values;
    if (query.exec(BookSchema::contentSignatureQuery(prefix)) && query.next())
        for (int i = 0; i < query.record().count(); ++i)
            values << query.value(i);
    return values;
}

QString copyCannotBeOpened(const QString& path, const QSqlError& error) {
    return QStringLiteral("The copy of the proposal book, %1, cannot be opened (%2).")
        .arg(path, error.text().trimmed());
}

QString when(const QString& path) {
    return QLocale().toString(QFileInfo(path).lastModified(), QLocale::ShortFormat);
}

} // namespace

QString BookChange::copyFailureMessage(const QString& done) const {
    // `done` comes without its full stop, which is added here. The change itself is in the book by
    // then; only the copy is behind.
    return QStringLiteral("%1. Only its copy in the Backup folder could not be updated:\n\n%2")
        .arg(done, copyFailure);
}

// ---- Opening ----

QString ProposalBook::takeOpeningNotice() {
    // Taking the notice empties it, so that each notice is shown once.
    return std::exchange(m_notice, QString());
}

QString ProposalBook::defaultPath() {
    return App::AppPath(QStringLiteral("\\Proposals.db"));
}

QString ProposalBook::defaultBackupPath() {
    return App::AppPath(QStringLiteral("\\Backup\\Proposals.db"));
}

namespace {
int nextGeneration() {
    // Each book object made in this run gets a number of its own, from 1 up, so a book opened
    // again can be told from the one before it, even at the same path.
    static int generation = 0;
    return ++generation;
}
} // namespace

ProposalBook::ProposalBook(const QString& path, const QString& backupPath, Access access)
    : m_path(path), m_backupPath(backupPath), m_access(access), m_dialect(sqliteDialect()),
      m_generation(nextGeneration()) {
    // The link is refused before anything is opened, for reading as well as for writing. After
    // this the constructor either throws or leaves a book that can be read, save for a read-only
    // opening where nothing was ever kept: that leaves no connection, and readings give empty
    // results.
    if (IsSymbolicLink(m_path))
        fail(QStringLiteral("The proposal book cannot be opened"),
             QStringLiteral("this name is a link to another place, and Larkspan does not read or "
                            "write its book through links. Remove the link (or move the file it "
                            "points to in its place), then start Larkspan again"),
             RuntimeError::PathFileAccessError);
    if (m_access == Access::ReadOnly)
        openReadOnly();
    else
        openReadWrite();
}

ProposalBook::ProposalBook(const ServerBook::ServerAddress& server, Access access)
    : m_path(server.uri()), m_access(access), m_generation(nextGeneration()) {
    // Asked first, so that a missing driver is told as such, with the package to install, and not
    // as a server that does not answer.
    if (!ServerBook::driverAvailable())
        fail(QStringLiteral("The office book cannot be opened"),
             QStringLiteral("Larkspan's driver for PostgreSQL servers is not installed. Install "
                            "the package libqt6sql6-psql"),
             RuntimeError::FileNotFound);
    m_server = std::make_unique<ServerBook::Connection>(server);
    m_dialect = serverDialect(*m_server);
    m_bookPrefix = m_dialect->bookPrefix();
    if (!m_server->open()) {
        // The words are made before the connection goes, since the error belongs to it. With the
        // dialect gone as well, failOn() cannot be used here, because it asks the dialect to judge
        // the error; fail() needs neither of them.
        const QString problem = ServerBook::plainProblem(m_server->db().lastError(), server);
        m_dialect.reset();
        m_server.reset();
        fail(QStringLiteral("The office book cannot be reached"), problem,
             RuntimeError::DeviceIOError);
    }
    // Setting up leaves before the checks below, which would refuse the very states it is there to
    // mend: no tables, an earlier version, or no record of changes.
    if (access == Access::SetUp) {
        setUpServerBook();
        return;
    }
    // Using the book makes nothing: its tables are its owner's, made and brought up to date
    // only by setting the book up.
    const auto answering = answer();
    const QString what = QStringLiteral("The office book cannot be opened");
    const QString setUpBy = QStringLiteral(
        "Its owner sets it up in the Proposals window (File / Book Location..., Set Up Office "
        "Book), or with larkspan --setup-office");
    QSqlQuery has(db());
    if (!has.exec(ServerBook::hasBookStatement()) || !has.next())
        failOn(what, has.lastError());
    if (!has.value(0).toBool())
        fail(what,
             QStringLiteral("%1 the database %2 on the server. %3")
                 .arg(NoOfficeBookYet, server.database, setUpBy),
             RuntimeError::FileNotFound);
    QSqlQuery version(db());
    if (!version.exec(QStringLiteral("SELECT max(version) FROM book_schema")) || !version.next())
        failOn(what, version.lastError());
    const int found = version.value(0).toInt();
    // The newer version is tested before the older one and before the change record, so that a
    // newer book is told to need a newer program and is not sent to its owner for a set-up.
    if (found > BookSchema::Version)
        fail(what, newerBookProblem(server.database, found), RuntimeError::PathFileAccessError);
    QSqlQuery recorded(db());
    if (!recorded.exec(ServerBook::hasChangeRecordStatement()) || !recorded.next())
        failOn(what, recorded.lastError());
    // An earlier table version is refused for reading and writing alike. A missing change record
    // matters only to one who writes; a reader does without it.
    if (found < BookSchema::Version || (access == Access::ReadWrite && !recorded.value(0).toBool()))
        fail(what,
             QStringLiteral("the book in the database %1 was made by an earlier Larkspan. %2, "
                            "which brings it up to date")
                 .arg(server.database, setUpBy),
             RuntimeError::PathFileAccessError);
}

ProposalBook::~ProposalBook() {
    // The dialect was made from the server connection, so it goes before it. The file connection
    // is closed here too, before the members are destroyed, so that a private copy is no longer
    // open when its temporary folder is removed.
    m_dialect.reset();
    m_connection.reset();
    m_server.reset();
}

QSqlDatabase& ProposalBook::db() const {
    // A file book without a connection must not come here: the pointer below would be null. That
    // is why the readings test hasBook() before they ask for the database. For the office book the
    // connection is seen to on each use, not only at opening.
    if (m_server)
        m_server->alive();
    return m_server ? m_server->db() : m_connection->db();
}

QString ProposalBook::place() const {
    // For an office book m_path holds the server's address and not a file path, so it is shown as
    // it is, without native separators.
    if (m_server)
        return QStringLiteral("the office book, database %1 on the server %2")
            .arg(m_server->address().database, m_path);
    return QStringLiteral("this computer's book, %1").arg(QDir::toNativeSeparators(m_path));
}

QSqlDriver* ProposalBook::changeNotifier() {
    if (!m_server)
        return nullptr;
    QSqlDriver* driver = db().driver();
    // The driver is asked first, so this can be called any number of times and subscribes once. A
    // book in a file has no one else to hear from and gives null, which the caller must expect.
    if (!driver->subscribedToNotifications().contains(ServerBook::changeChannel()))
        driver->subscribeToNotification(ServerBook::changeChannel());
    return driver;
}

void ProposalBook::setUpServerBook() {
    // The whole set-up is one transaction. PostgreSQL takes back tables and indexes with it, so a
    // failure at any statement leaves the database as it was found.
    const auto answering = answer();
    QSqlDatabase& book = db();
    const QString what = QStringLiteral("The office book cannot be set up on the server");
    QSqlError error;
    if (!book.transaction())
        failOn(what, book.lastError());
    // failOn() throws, so undo() does not return, and the lines after each use of it can count on
    // the step before having worked. The failure is passed in because the rollback may replace the
    // database's last error.
    auto undo = [&](const QSqlError& failure) {
        book.rollback();
        failOn(what, failure);
    };
    // This comes before the question whether there is a book. Two estimators setting up at the
    // same moment could otherwise both find none and both go on to create the tables.
    if (!runStatement(book, ServerBook::schemaLockStatement(), error))
        undo(error);
    QSqlQuery has(book);
    if (!has.exec(ServerBook::hasBookStatement()) || !has.next())
        undo(has.lastError());
    if (!has.value(0).toBool()) {
        for (const QString& statement : BookSchema::createStatements() +
                                            ServerBook::setUpStatements() +
                                            ServerBook::changeRecordStatements())
            if (!runStatement(book, statement, error))
                undo(error);
        // The notice is made before the commit, but it cannot outlive a failed one: undo() then
        // throws out of the constructor, and the notice goes with the object.
        tell(QStringLiteral("The office book has been set up in the database %1 on the server "
                            "%2. Every estimator who chooses this server keeps proposals in it.")
                 .arg(m_server->address().database, m_path));
    } else {
        QSqlQuery version(book);
        if (!version.exec(QStringLiteral("SELECT max(version) FROM book_schema")) ||
            !version.next())
            undo(version.lastError());
        const int found = version.value(0).toInt();
        // The rollback is written out here because the problem is not a database error, and undo()
        // takes only those.
        if (found > BookSchema::Version) {
            book.rollback();
            fail(what, newerBookProblem(m_server->address().database, found),
                 RuntimeError::PathFileAccessError);
        }
        // What a book made by an earlier Larkspan lacks; nothing for one that is up to date:
        // an estimator who is not the tables' owner may not make an index, and an ordinary
        // connection takes no lock that holds a colleague's save.
        static const QRegularExpression named(QStringLiteral("INDEX IF NOT EXISTS (\\w+)"));
        for (const QString& statement : BookSchema::laterIndexStatements()) {
            // The index name is read out of the statement itself. to_regclass gives null for a
            // name the database does not have, and just then the statement is run. A statement of
            // another wording gives an empty name and is run as it stands.
            const QString index = named.match(statement).captured(1);
            QSqlQuery there(book);
            if (!index.isEmpty() &&
                there.exec(QStringLiteral("SELECT to_regclass('%1') IS NOT NULL").arg(index)) &&
                there.next() && there.value(0).toBool())
                continue;
            if (!runStatement(book, statement, error))
                undo(error);
        }
        QSqlQuery recorded(book);
        if (!recorded.exec(ServerBook::hasChangeRecordStatement()) || !recorded.next())
            undo(recorded.lastError());
        // A book may have the present table version and still lack the change record, so the
        // record is looked for by itself and not inferred from the version.
        const bool recordChanges = !recorded.value(0).toBool();
        if (recordChanges)
            for (const QString& statement : ServerBook::changeRecordStatements())
                if (!runStatement(book, statement, error))
                    undo(error);
        // The version is raised after the statements it vouches for and in the same transaction,
        // so no book says that it is up to date without having them. When neither the version nor
        // the record was behind, the row is left alone.
        if (found < BookSchema::Version || recordChanges) {
            QSqlQuery raise(book);
            prepareChecked(raise, QStringLiteral("UPDATE book_schema SET version = ?"));
            raise.addBindValue(BookSchema::Version);
            if (!run(raise, error))
                undo(error);
            tell(QStringLiteral("The office book in the database %1 has been brought up to date.")
                     .arg(m_server->address().database));
        } else {
            tell(QStringLiteral("The office book in the database %1 was set up already and is "
                                "up to date: nothing was changed.")
                     .arg(m_server->address().database));
        }
    }
    if (!book.commit()) {
        error = book.lastError();
        undo(error);
    }
}

void ProposalBook::tell(const QString& notice) {
    // Several things can happen in one opening, such as a restored book and a damaged copy set
    // aside. Their notices are joined with a blank line between them until takeOpeningNotice()
    // takes them all.
    if (!m_notice.isEmpty())
        m_notice += QStringLiteral("\n\n");
    m_notice += notice;
}

void ProposalBook::fail(const QString& what, const QString& problem, int number) const {
    // This throws in every case, so callers have no return after it. `what` comes without a full
    // stop, because a colon and the problem may follow it.
    QString description = what;
    if (!problem.trimmed().isEmpty())
        description += QStringLiteral(": ") + problem.trimmed();
    throw RuntimeError(number, description, m_path);
}

void ProposalBook::failOn(const QString& what, const QSqlError& given) const {
    // A failure to prepare told first, once.
    const QSqlError error =
        prepareFailure().isValid() ? std::exchange(prepareFailure(), QSqlError()) : given;
    // The dialect decides what the error means: its number for the program, its words, and
    // sometimes a heading to show instead of `what`. It must therefore still exist when this is
    // called.
    const BookDialect::Failure failure = m_dialect->failureOf(error, m_access == Access::ReadOnly);
    // The readings that fail here are const, yet the lost connection has to be remembered. It is
    // marked before the throw below, after which nothing more would run.
    if (failure.lost)
        const_cast<ProposalBook*>(this)->m_connectionLost = true;
    fail(failure.instead.isEmpty() ? what : failure.instead, failure.problem, failure.number);
}

void ProposalBook::connect(const QString& path) {
    // The old connection is closed before the new one is made. A private copy is opened read-write
    // even when the book is for reading only, since rolling back a journal or upgrading the old
    // format writes to the file.
    m_connection.reset();
    m_connection = std::make_unique<Connection>(path, m_access == Access::ReadOnly && !m_privateCopy
                                                          ? Connection::Mode::ReadOnly
                                                          : Connection::Mode::ReadWrite);
}

void ProposalBook::openReadWrite() {
    const QString book = fileName(m_path);
    // SQLite writes its journal beside the file through whatever is at its name: a link
    // there is named, not left to SQLite's "unable to open database file".
    for (const QString& file : {m_path, m_backupPath}) {
        // The copy's companions are looked at as well as the book's, since both files take part in
        // each change. Nothing has been opened yet when a link is refused.
        for (const QString& suffix : SqliteBook::companionSuffixes()) {
            if (QFileInfo(file + suffix).isSymLink())
                fail(QStringLiteral("The proposal book cannot be opened"),
                     QStringLiteral("%1 is a link to another place, and Larkspan does not write "
                                    "through links. Remove the link, then start Larkspan again")
                         .arg(file + suffix),
                     RuntimeError::PathFileAccessError);
        }
    }
    // A file of no bytes holds nothing: a full disk left it at the first use. It goes
    // quietly, and the book starts again from its copy, if there is one, or anew.
    if (isEmptyFile(m_path)) {
        removeWithCompanions(m_path);
        startFromCopy(QStringLiteral("The proposal book %1 was empty.").arg(book), {});
    }
    // When the empty file above led to startFromCopy(), the book exists again and is connected, so
    // neither this branch nor the one after it runs.
    if (!PathExists(m_path)) {
        startFromCopy(QStringLiteral("The proposal book %1 was missing.").arg(book), {});
    } else if (!hasBook()) {
        connect(m_path);
        const Examination found = SqliteBook::examine(db());
        switch (found.health) {
        case Health::Sound:
            // SQLite opens a file it may only read for reading: said now, not at the first save.
            if (::access(QFile::encodeName(m_path).constData(), W_OK) != 0) {
                m_connection.reset();
                fail(QStringLiteral("The proposal book cannot be opened"),
                     QStringLiteral("Larkspan may not write this file (permission denied). Give "
                                    "your user write permission on it"),
                     RuntimeError::PermissionDenied);
            }
            break;
        case Health::Old:
            // The old book is kept whole in Backup before it is changed, which the argument asks
            // for.
            upgradeOldBook(true);
            break;
        case Health::Damaged: {
            // The connection is closed before the file gets its new name. An open one would go on
            // working with the renamed file.
            m_connection.reset();
            const QString aside = setAside(m_path, QStringLiteral("damaged"));
            startFromCopy(QStringLiteral("The proposal book %1 was damaged. It has been set aside "
                                         "as \"%2\".")
                              .arg(book, fileName(aside)),
                          aside);
            break;
        }
        // A fault is not damage: the file may only be out of reach now. It is left in its place
        // and the opening is refused, with no new book started beside it.
        case Health::Fault:
            m_connection.reset();
            fail(QStringLiteral("The proposal book cannot be opened"), found.problem,
                 RuntimeError::PathFileAccessError);
        }
    }
    // From here the book is connected, sound and of the present version, since each branch above
    // ended so or threw.
    addLaterIndexes();
    followCopy();
    // This comes after followCopy(), which may have set a copy aside that held higher numbers than
    // the book. highestNumberSeen() reads the files set aside, so numbers from such a copy are
    // counted and not given a second time.
    raiseNextNumber(highestNumberSeen());
}

void ProposalBook::addLaterIndexes() {
    // Only reading gets faster: a book that cannot take them now works without them.
    QSqlQuery query(db());
    // Each failure is passed over by itself, so an index that cannot be made does not keep the
    // next one from being tried.
    for (const QString& statement : BookSchema::laterIndexStatements())
        query.exec(statement);
}

void ProposalBook::startFromCopy(const QString& what, const QString& setAsideBook) {
    // `what` is a finished sentence that begins each notice. `setAsideBook` is the path the
    // damaged book was moved to, and empty when the book was missing or held no bytes. On return
    // the book is connected, whether restored or new.
    const CopyLook copy = lookAtCopy(m_backupPath);
    switch (copy.state) {
    case CopyLook::State::Usable: {
        // The book's own journal never meets the restored file.
        CopyFile(m_backupPath, m_path, FileReplacement::Links::Refuse,
                 SqliteBook::companionSuffixes());
        QString restored = QStringLiteral("%1 It has been restored from its copy in the Backup "
                                          "folder, which holds %2.")
                               .arg(what, proposalsCount(copy.proposals));
        // Renaming keeps a file's modification time, so the damaged book can still be compared
        // with its copy. Both are written within moments of each other, hence the two seconds of
        // grace: a copy of 10:00:00 beside a book of 10:00:01 is not mentioned, beside one of
        // 10:00:05 it is.
        if (!setAsideBook.isEmpty() && QFileInfo(m_backupPath).lastModified() <
                                           QFileInfo(setAsideBook).lastModified().addSecs(-2))
            restored += QStringLiteral(" The copy was last changed on %1, before the damaged "
                                       "book: what was kept after that is not in it.")
                            .arg(when(m_backupPath));
        tell(restored);
        connect(m_path);
        // The restored file is examined again in its new place, since that is the file the program
        // will use. An old one is upgraded without keeping another file of it: the copy it came
        // from is still in Backup.
        const Examination found = SqliteBook::examine(db());
        if (found.health == Health::Old)
            upgradeOldBook(false);
        else if (found.health != Health::Sound)
            fail(QStringLiteral("The proposal book restored from the Backup folder cannot be read"),
                 found.problem, RuntimeError::PathFileAccessError);
        return;
    }
    case CopyLook::State::Damaged: {
        // The damaged copy is moved away so that the new book can have a copy of its own. Its
        // numbers are still looked for among the files set aside, so the new book does not begin
        // at 1 if they can be read.
        const QString aside = setAside(m_backupPath, QStringLiteral("damaged"));
        tell(QStringLiteral("%1 Its copy in the Backup folder was damaged too and has been set "
                            "aside as \"%2\". A new, empty book has been started.")
                 .arg(what, fileName(aside)));
        break;
    }
    case CopyLook::State::Fault:
        // A copy that cannot be read now may hold everything that was kept. An empty book is not
        // started in front of it; the opening fails, and a later one can still restore it. fail()
        // throws, so control does not run on into the next case.
        fail(what + QStringLiteral(" Its copy in the Backup folder cannot be read now"),
             copy.problem, RuntimeError::PathFileAccessError);
    case CopyLook::State::Missing:
        // No book and no copy: the first start, which needs no word.
        if (!setAsideBook.isEmpty())
            tell(QStringLiteral("%1 There is no copy of it in the Backup folder, so a new, empty "
                                "book has been started.")
                     .arg(what));
        break;
    }
    createBook();
}

void ProposalBook::createBook() {
    connect(m_path);
    QSqlDatabase& book = db();
    QSqlError error;
    if (!book.open())
        failOn(QStringLiteral("The proposal book cannot be created"), book.lastError());
    if (!book.transaction())
        failOn(QStringLiteral("The proposal book cannot be created"), book.lastError());
    // All tables are made in one transaction, so a disk that fills up halfway leaves no book with
    // half of its tables. The error of a failed statement is already in `error` when the rollback
    // runs.
    for (const QString& statement : BookSchema::createStatements()) {
        if (!runStatement(book, statement, error)) {
            book.rollback();
            failOn(QStringLiteral("The proposal book cannot be created"), error);
        }
    }
    if (!book.commit()) {
        error = book.lastError();
        book.rollback();
        failOn(QStringLiteral("The proposal book cannot be created"), error);
    }
}

void ProposalBook::upgradeOldBook(bool keepOldFile) {
    QString kept;
    if (keepOldFile) {
        // The book as it was stays in Backup, whole, before anything in it changes.
        const QString backupFolder = QFileInfo(m_backupPath).absolutePath();
        if (!PathExists(backupFolder))
            MakeFolder(backupFolder);
        const QFileInfo copy(m_backupPath);
        // The name is the copy's own name, then words and the day, as in "Proposals before upgrade
        // 2026-12-15.db". highestNumberSeen() finds such files by the space after the book's name,
        // so the pattern has to stay.
        kept = copy.dir().filePath(copy.completeBaseName() + QStringLiteral(" before upgrade ") +
                                   Today().toString(Qt::ISODate) + QStringLiteral(".db"));
        // A file kept earlier on the same day is not written over: the next is "Proposals before
        // upgrade 2026-12-15 (2).db", then (3).
        for (int n = 2; PathExists(kept); ++n)
            kept = copy.dir().filePath(copy.completeBaseName() +
                                       QStringLiteral(" before upgrade %1 (%2).db")
                                           .arg(Today().toString(Qt::ISODate))
                                           .arg(n));
        // The file is written whole under a temporary name and gets its own at commit(). If that
        // cannot be done the call throws, and the upgrade below does not begin.
        FileReplacement whole(kept);
        QSqlError error;
        if (!SqliteBook::writeWholeInto(db(), QStringLiteral("main"), whole.temporaryPath(), error))
            failOn(QStringLiteral("The proposal book cannot be kept as it was before its upgrade"),
                   error);
        whole.commit();
    }
    const UpgradeReport report = upgradeFirstBook(db());
    if (report.error.isValid())
        failOn(QStringLiteral("The proposal book cannot be brought up to date"), report.error);
    // Without a kept file nothing is told. After a restore startFromCopy() has already said what
    // happened, and in a private copy the user's own book has not changed, so saying that it was
    // brought up to date would be untrue.
    if (keepOldFile) {
        QString notice = QStringLiteral("The proposal book has been brought up to date: it now "
                                        "keeps amounts and dates as values. The book as it was "
                                        "is kept in the Backup folder as \"%1\".")
                             .arg(fileName(kept));
        if (report.unreadable > 0)
            notice += QStringLiteral(" %1 had an amount or a date that could not be read; they "
                                     "are kept without it, and that file still holds it.")
                          .arg(proposalsCount(report.unreadable));
        tell(notice);
    }
}

void ProposalBook::openReadOnly() {
    // Reading only changes nothing where the book is kept: no restoring, setting aside, upgrading
    // in place or creating. What needs one of these is refused with a word on how to get it done,
    // or done in a private copy. A file of no bytes counts as no book, as it does when opening to
    // write.
    const bool bookThere = PathExists(m_path) && !isEmptyFile(m_path);
    const bool copyThere = PathExists(m_backupPath) && !isEmptyFile(m_backupPath);
    if (!bookThere) {
        // No book and no copy: nothing was ever kept here.
        if (!copyThere)
            return;
        fail(QStringLiteral("The proposal book is missing"),
             QStringLiteral("start Larkspan to restore it from its copy in the Backup folder"),
             RuntimeError::FileNotFound);
    }
    connect(m_path);
    // Read only, the book is not read whole to check it: a page found damaged when it is read
    // is told then, as damage (failOn).
    const Examination found = SqliteBook::examine(db(), QStringLiteral("main"), false);
    switch (found.health) {
    case Health::Sound:
        return;
    case Health::Old:
        // The upgrade needs to write, so it is done in a private copy and the user's file stays in
        // its old format.
        readPrivateCopy();
        return;
    case Health::Damaged:
        m_connection.reset();
        fail(QStringLiteral("The proposal book is damaged"),
             QStringLiteral("start Larkspan to restore it from its copy in the Backup folder"),
             RuntimeError::PathFileAccessError);
    case Health::Fault:
        // A transaction left in the middle: the book is read from a copy that rolls it back.
        if (found.nativeCode == 8) {
            // The private copy takes the journal along and is opened read-write, which lets SQLite
            // roll the unfinished transaction back there. On a read-only connection to the book
            // itself it cannot.
            readPrivateCopy();
            return;
        }
        m_connection.reset();
        fail(QStringLiteral("The proposal book cannot be read"), found.problem,
             RuntimeError::PathFileAccessError);
    }
}

void ProposalBook::readPrivateCopy() {
    m_connection.reset();
    // The folder belongs to this object and is removed with it, so the copy lasts as long as the
    // readings that use it. That it is set also makes connect() open the copy read-write.
    m_privateCopy = std::make_unique<QTemporaryDir>();
    if (!m_privateCopy->isValid())
        fail(QStringLiteral("The proposal book cannot be read"),
             QStringLiteral("no private copy can be made in the temporary folder (%1)")
                 .arg(m_privateCopy->errorString()),
             RuntimeError::PathFileAccessError);
    // The copy keeps the book's file name, and each companion its suffix, because SQLite finds a
    // journal by the name of the file it belongs to.
    const QString copy = m_privateCopy->filePath(fileName(m_path));
    // The empty suffix stands for the book itself, which is copied first. Companions that do not
    // exist are passed over; one that exists and cannot be copied stops the reading, since the
    // book without its journal might show half a change.
    for (const QString& suffix : QStringList{QString()} + SqliteBook::companionSuffixes()) {
        if (PathExists(m_path + suffix) && !QFile::copy(m_path + suffix, copy + suffix))
            fail(QStringLiteral("The proposal book cannot be read"),
                 QStringLiteral("no private copy of it can be made"),
                 RuntimeError::PathFileAccessError);
    }
    connect(copy);
    const Examination found = SqliteBook::examine(db());
    if (found.health == Health::Old) {
        // The original file is still there in its old format, so none is kept in Backup and
        // nothing is told.
        upgradeOldBook(false);
        return;
    }
    if (found.health == Health::Damaged)
        fail(QStringLiteral("The proposal book is damaged"),
             QStringLiteral("start Larkspan to restore it from its copy in the Backup folder"),
             RuntimeError::PathFileAccessError);
    if (found.health == Health::Fault)
        fail(QStringLiteral("The proposal book cannot be read"), found.problem,
             RuntimeError::PathFileAccessError);
}

QString ProposalBook::setAside(const QString& path, const QString& kind) {
    // The new name is the old one, the kind and the day: "Proposals.db" set aside as damaged
    // becomes "Proposals damaged 2026-12-15.db". The space after the first word is what
    // highestNumberSeen() looks for.
    const QFileInfo file(path);
    const QString stem =
        file.completeBaseName() + u' ' + kind + u' ' + Today().toString(Qt::ISODate);
    QString aside = file.dir().filePath(stem + QStringLiteral(".db"));
    // A second file of the same kind and day gets " (2)", so one set aside earlier is kept.
    for (int copy = 2; PathExists(aside); ++copy)
        aside = file.dir().filePath(stem + QStringLiteral(" (%1).db").arg(copy));
    // A journal beside the file belongs to it and goes with it: applied to the file that
    // takes its place it would damage that one too.
    for (const QString& suffix : SqliteBook::companionSuffixes()) {
        if (PathExists(path + suffix) &&
            std::rename(QFile::encodeName(path + suffix).constData(),
                        QFile::encodeName(aside + suffix).constData()) != 0)
            throw RuntimeError::fromErrno(errno, path + suffix, RuntimeError::PathFileAccessError);
    }
    // The new name is in the same folder, so this is a plain change of name and the content is not
    // copied. A failure throws with the system's own reason, and the caller does not go on to put
    // another file in this place.
    if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) != 0)
        throw RuntimeError::fromErrno(errno, path, RuntimeError::PathFileAccessError);
    // A change of name is recorded in the folder and not in the file. The folder is synced before
    // the caller puts a new file under the old name.
    SyncFolderOf(path);
    return aside;
}

// ---- Numbers ----

int ProposalBook::highestNumberSeen() const {
    // The book's own proposals, should its count of numbers have been set back by hand.
    int highest = valueOf(db(), QStringLiteral("SELECT max(number) FROM proposals")).toInt();
    // Every book set aside beside the book and its copy ("Proposals damaged 2026-12-15.db",
    // "Proposals before upgrade ..."). The book itself and a copy that follows it are read
    // through their connections, once a transaction left in them has been rolled back.
    for (const QString& path : {m_path, m_backupPath}) {
        // The pattern for a book "Proposals.db" is "Proposals *.db". The space in it leaves out
        // the book itself and finds the files made by setAside() and upgradeOldBook(), beside the
        // book and in the Backup folder.
        const QFileInfo file(path);
        const QStringList asides = file.dir().entryList(
            {file.completeBaseName() + QStringLiteral(" *.") + file.suffix()}, QDir::Files);
        for (const QString& aside : asides)
            highest = std::max(highest, SqliteBook::highestNumberIn(file.dir().filePath(aside)));
    }
    return highest;
}

void ProposalBook::raiseNextNumber(int highestSeen) {
    // On an ordinary start the count is already high enough, and nothing is written.
    if (highestSeen <= lastGiven())
        return;
    // Only ever up: a number given stays given.
    const BookChange raised = change(
        QStringLiteral("The proposal book cannot be opened"),
        [&](QSqlDatabase& db, const QString& prefix, QSqlError& error) {
            QSqlQuery query(db);
            prepareChecked(
                query,
                QStringLiteral("UPDATE %1book_numbers SET last_given = ? WHERE last_given < ?")
                    .arg(prefix));
            // The value is bound twice, once to be set and once for the condition. The condition
            // holds for each file by itself, so a copy whose count is already higher is not set
            // back.
            query.addBindValue(highestSeen);
            query.addBindValue(highestSeen);
            return run(query, error);
        });
    Q_UNUSED(raised); // a copy that did not follow is told at the next change
}

int ProposalBook::nextNumber() const {
    const auto answering = answer();
    if (!hasBook())
        return 1;
    // A book that an older version let give a number past the highest (an import of
    // 2147483647) has no number left to give: told, never wrapped round.
    const qint64 next = m_dialect->peekNumber(db());
    // The number is compared while it is still 64 bits wide: after 2147483647 comes 2147483648,
    // which an int cannot hold. Past this test the narrowing below loses nothing. The number is
    // only looked at and not taken, so another save may still get it first.
    if (next > ProposalRules::HighestNumber)
        fail(QStringLiteral("The proposal book has no number left to give"),
             QStringLiteral("its last number given is %1, past the highest a proposal can have "
                            "(%2). Export the book, take out the rows numbered above %2, and "
                            "import the file into a new book")
                 .arg(next - 1)
                 .arg(ProposalRules::HighestNumber),
             RuntimeError::Overflow);
    return int(next);
}

qint64 ProposalBook::lastGiven() const {
    const auto answering = answer();
    if (!hasBook())
        return 0;
    // A table without rows gives null, read as 0. The result is 64 bits wide because a book may
    // hold a last number at the very end of an int's range, and nextNumber() has to look one past
    // it.
    return valueOf(db(), QStringLiteral("SELECT max(last_given) FROM book_numbers")).toLongLong();
}

QList<int> ProposalBook::reserveNumbers(int count) {
    const auto answering = answer();
    QList<int> reserved;
    // Only a shared book hands out numbers ahead. For a book in a file, or for a count of zero or
    // less, the list is empty and nothing is written.
    if (!m_dialect->isShared() || count <= 0)
        return reserved;
    const BookChange taken =
        change(QStringLiteral("The office book's numbers cannot be reserved"),
               [&](QSqlDatabase& db, const QString&, QSqlError& error) {
                   announceNothing(); // no proposal changes
                   // The numbers are taken within the transaction of change(). If it fails,
                   // change() throws and the list is not returned, so no caller holds numbers that
                   // were rolled back.
                   return m_dialect->takeNumbersAhead(db, count, reserved, error);
               });
    Q_UNUSED(taken); // the office book has no copy here
    return reserved;
}

bool ProposalBook::raiseNumbersAbove(int highest) {
    const auto answering = answer();
    // False means that there was nothing to do. With 42 as the next number, 41 has been passed
    // already and gives false, while 42 could still be given and so has to be raised over.
    if (!m_dialect->isShared() || highest < nextNumber())
        return false;
    const BookChange raised = change(QStringLiteral("The office book's numbers cannot be raised"),
                                     [&](QSqlDatabase& db, const QString&, QSqlError& error) {
                                         announceNothing(); // no proposal changes
                                         return m_dialect->raiseNumbers(db, highest, error);
                                     });
    Q_UNUSED(raised); // the office book has no copy here
    return true;
}

std::optional<int> ProposalBook::takeNumber(QSqlDatabase& db, QSqlError& error) {
    return m_dialect->takeNumber(db, error);
}

// ---- The copy in Backup ----

void ProposalBook::followCopy() {
    // This is called at opening and again before each change to a file book. A copy that could not
    // be used is therefore tried anew each time, and one already attached costs nothing more.
    if (m_copyAttached)
        return;
    const CopyLook copy = lookAtCopy(m_backupPath);
    // A failure to set aside or to write the copy does not stop the work: it is caught below and
    // kept as m_copyProblem. The book stays usable alone, and change() hands the problem to its
    // caller.
    try {
        switch (copy.state) {
        case CopyLook::State::Fault:
            m_copyProblem = QStringLiteral("The copy of the proposal book, %1, cannot be used "
                                           "now: %2. The book keeps every change, and its copy "
                                           "is brought up to date once it can be.")
                                .arg(m_backupPath, copy.problem);
            return;
        // The pages are bad, so nothing in the file is trusted for comparing. It is kept under
        // another name and a full copy is written from the book.
        case CopyLook::State::Damaged: {
            const QString aside = setAside(m_backupPath, QStringLiteral("damaged"));
            tell(QStringLiteral("The copy of the proposal book in the Backup folder was damaged. "
                                "It has been set aside as \"%1\" and written anew.")
                     .arg(fileName(aside)));
            writeCopyWhole();
            break;
        }
        case CopyLook::State::Missing:
            writeCopyWhole();
            break;
        case CopyLook::State::Usable: {
            QSqlError error;
            // Attaching puts the copy on the book's own connection, which is what lets one
            // transaction change both files.
            if (!SqliteBook::attach(db(), m_backupPath, CopySchema, error)) {
                m_copyProblem = copyCannotBeOpened(m_backupPath, error);
                return;
            }
            // Its pages were checked a moment ago, by lookAtCopy: its tables and version
            // are what is left to look at here.
            const Examination attached = SqliteBook::examine(db(), CopySchema, false);
            const bool same = attached.health == Health::Sound &&
                              contentSignature(db(), Main) == contentSignature(db(), Copy);
            // This is the ordinary case after a clean end: the contents agree, the copy stays
            // attached and no file is written.
            if (same) {
                m_copyAttached = true;
                m_copyProblem.clear();
                return;
            }
            // Behind: every proposal it holds is in the book at the same or a later change.
            const bool behind =
                attached.health == Health::Sound &&
                valueOf(db(), QStringLiteral("SELECT count(*) FROM %1proposals c LEFT JOIN "
                                             "%2proposals m ON m.number = c.number WHERE "
                                             "m.number IS NULL OR m.revision < c.revision")
                                  .arg(Copy, Main))
                        .toInt() == 0 &&
                valueOf(db(),
                        QStringLiteral("SELECT max(last_given) FROM %1book_numbers").arg(Copy))
                        .toLongLong() <= lastGiven();
            // The copy is detached before its file is renamed or replaced. An attached one would
            // go on using the old file, whatever name that then had.
            SqliteBook::detach(db(), CopySchema);
            // A copy that is merely behind can be replaced, since the book has all of it. One with
            // proposal 7 at revision 3, where the book has revision 2 or no proposal 7, or one
            // that has given higher numbers, holds something of its own and is kept under another
            // name. So is one that this second look did not find sound.
            if (!behind) {
                const QString aside = setAside(m_backupPath, QStringLiteral("set aside"));
                tell(QStringLiteral("The copy of the proposal book in the Backup folder held "
                                    "proposals that the book does not. It has been set aside as "
                                    "\"%1\", and the copy has been written anew.")
                         .arg(fileName(aside)));
            }
            writeCopyWhole();
            break;
        }
        }
    } catch (const RuntimeError& failure) {
        m_copyProblem = failure.message();
        return;
    }
    QSqlError error;
    // The cases that come this far have just written the copy anew, and it has to be attached like
    // one that was found in order. If that fails, the book goes on alone until the next change
    // tries again.
    if (!SqliteBook::attach(db(), m_backupPath, CopySchema, error)) {
        m_copyProblem = copyCannotBeOpened(m_backupPath, error);
        return;
    }
    m_copyAttached = true;
    m_copyProblem.clear();
}

void ProposalBook::writeCopyWhole() {
    const QString folder = QFileInfo(m_backupPath).absolutePath();
    if (!PathExists(folder))
        MakeFolder(folder);
    // The copy is built under a temporary name and takes its place at commit(). Until then an
    // earlier copy stays, so a failure halfway does not cost the one that was there.
    FileReplacement fresh(m_backupPath);
    // The old copy's journal, if any, never meets the new copy.
    fresh.setCompanionSuffixes(SqliteBook::companionSuffixes());
    QSqlError error;
    // The copy is written from the open connection and not from the book's file, so it holds the
    // book as this connection sees it. A full disk gets a number of its own, to be told apart from
    // other failures. followCopy() catches what is thrown here.
    if (!SqliteBook::writeWholeInto(db(), QStringLiteral("main"), fresh.temporaryPath(), error))
        throw RuntimeError(SqliteBook::isFullDisk(error) ? RuntimeError::DiskFull
                                                         : RuntimeError::PathFileAccessError,
                           QStringLiteral("The copy of the proposal book in the Backup folder "
                                          "cannot be written (%1)")
                               .arg(error.text().trimmed()),
                           m_backupPath);
    fresh.commit();
}

// ---- Changes ----

bool ProposalBook::commitTogether(const QStringList& prefixes, const Write& write,
                                  QSqlError& error) {
    QSqlDatabase& book = db();
    // One SQLite transaction covers the attached file as well, so book and copy take the change
    // together or not at all.
    if (!book.transaction()) {
        error = book.lastError();
        return false;
    }
    // The book's prefix has to come first in the list. The writings work out numbers, revisions
    // and sequence numbers when they see it, and use the same values again for the copy.
    for (const QString& prefix : prefixes) {
        if (!write(book, prefix, error)) {
            book.rollback();
            return false;
        }
    }
    // The other estimators' windows hear of it once it is committed: of the proposals it
    // changed, or that anything may have.
    if (m_announced && !m_dialect->announce(book, *m_announced, error)) {
        book.rollback();
        return false;
    }
    if (!book.commit()) {
        // The error is copied before the rollback, which may put another in its place.
        error = book.lastError();
        book.rollback();
        return false;
    }
    return true;
}

BookChange ProposalBook::change(const QString& what, const Write& write,
                                const std::function<void()>& committed) {
    // `write` may run up to three times: for the book, for its copy, and for the book again when
    // the pair failed. It must therefore work values out anew each time it sees the book's prefix.
    // What the caller is to see belongs in `committed`, which runs once, after the commit.
    const auto answering = answer();
    // Told by the change's own writing, or else anything may have changed.
    m_announced = QList<int>();
    if (m_access == Access::ReadOnly || !hasBook())
        fail(what, QStringLiteral("the book is open for reading only"),
             RuntimeError::PermissionDenied);
    prepareFailure() = QSqlError(); // one a reading before left is no part of this change
    QSqlError error;
    // The office book has no copy here, so its change is one writing. The empty result says that
    // nothing was left behind.
    if (m_server) {
        if (!commitTogether({QString()}, write, error))
            failOn(what, error);
        if (committed)
            committed();
        return {};
    }
    followCopy();
    if (m_copyAttached) {
        // With an empty result both files hold the change. A failure here has been rolled back in
        // both, so the second try below starts from an unchanged book.
        if (commitTogether({Main, Copy}, write, error)) {
            if (committed)
                committed();
            return {};
        }
        // Made on the book alone, the change tells whether it was the copy that failed.
        SqliteBook::detach(db(), CopySchema);
        // From now on the copy is behind. The next change calls followCopy() again, which finds
        // the difference and writes the copy anew.
        m_copyAttached = false;
        m_copyProblem = QStringLiteral("The copy of the proposal book, %1, could not take the "
                                       "change (%2).")
                            .arg(m_backupPath, error.text().trimmed());
    }
    // When the fault was in the change itself and not in the copy, it fails here a second time,
    // and this error is the one told.
    if (!commitTogether({Main}, write, error))
        failOn(what, error);
    if (committed)
        committed();
    // The change is kept, but in the book alone, so this result is not empty. The general sentence
    // serves when no reason was noted.
    return {m_copyProblem.isEmpty() ? QStringLiteral("The copy of the proposal book in the "
                                                     "Backup folder could not be written.")
                                    : m_copyProblem};
}

BookChange ProposalBook::save(Proposal& proposal) {
    // The number and the revision are the book's, and the copy takes the same.
    int number = proposal.number;
    // These three are set when the book is written and read again when the copy is written. They
    // live outside the function below so that both files get the same number and the same
    // revision.
    int revision = 1;
    bool officeNumber = false; // one the office book gave ahead
    return change(
        QStringLiteral("The proposal cannot be kept in the proposal book"),
        [&](QSqlDatabase& db, const QString& prefix, QSqlError& error) {
            // This part runs for the book alone. The copy must not take a number or count a
            // revision of its own.
            if (prefix == m_bookPrefix) {
                if (proposal.number == 0) {
                    const std::optional<int> reserved =
                        m_reservedNumber ? m_reservedNumber() : std::nullopt;
                    // A number handed out ahead by the office book is used before one is taken
                    // from this book. Without either the save fails, with the reason that
                    // takeNumber() left in `error`.
                    const std::optional<int> taken = reserved ? reserved : takeNumber(db, error);
                    if (!taken)
                        return false;
                    number = *taken;
                    officeNumber = reserved.has_value();
                    announce(number);
                } else {
                    number = proposal.number;
                    announce(number);
                    // The revision goes one past the one in the book: 3 becomes 4. A number that
                    // the book does not hold reads as 0 and starts at 1.
                    revision = valueOf(db,
                                       QStringLiteral("SELECT revision FROM proposals WHERE "
                                                      "number = ?"),
                                       {number})
                                   .toInt() +
                               1;
                }
            }
            // The count of numbers is raised in each file to at least this one. It matters for a
            // number that did not come from this book's own count, such as one given ahead, which
            // could otherwise be given again.
            QSqlQuery numbers(db);
            prepareChecked(numbers, QStringLiteral("UPDATE %1book_numbers SET last_given = ? WHERE "
                                                   "last_given < ?")
                                        .arg(prefix));
            numbers.addBindValue(number);
            numbers.addBindValue(number);
            // A new number is only ever given to a new proposal: one already under it is a
            // failure, never written over.
            const bool replace = proposal.number != 0;
            if (!run(numbers, error) ||
                !writeProposal(db, prefix, proposal, number, revision, error, replace))
                return false;
            // The mark goes only on a new proposal kept while the office book is away. It is
            // written in the same transaction, so there is no proposal here that the later move
            // would not know of. A new proposal has no events yet, so the mark's sequence number
            // is 1.
            if (!m_waitingForOffice || proposal.number != 0)
                return true;
            // Kept here only until the office book can be reached.
            return insertEvent(db, prefix, number, 1,
                               {ProposalEvent::Kind::WaitingForOffice, Today(),
                                officeNumber ? OfficeNumberMark : QString()},
                               error);
        },
        [&] {
            // A new one kept here while away, under a number the office has not given.
            if (proposal.number == 0)
                proposal.provisionalNumber = m_waitingForOffice && !officeNumber;
            // The number is set last, and only after the commit. The writing and the line above
            // take 0 to mean a new proposal, and a save that fails leaves it at 0, so that it can
            // be tried again as new.
            proposal.number = number;
        });
}

void ProposalBook::refuseChangeWhileAway(int number) const {
    const auto answering = answer();
    // While the office book is away, only proposals with the waiting mark belong to this computer
    // and may change. With the office book in use the first test ends it, and the list is not
    // read.
    if (!m_waitingForOffice || waitingForOffice().contains(number))
        return;
    fail(QStringLiteral("Proposal %1 cannot be changed now").arg(number),
         QStringLiteral("the office book cannot be reached, and proposal %1 is the office "
                        "book's; a change made on this computer would never reach it. Make "
                        "the change once the office book can be reached again (Larkspan tries "
                        "again every minute)")
             .arg(number),
         RuntimeError::PermissionDenied);
}

BookChange ProposalBook::setStatus(int number, ProposalStatus status, const QDate& on) {
    refuseChangeWhileAway(number);
    // Only an answer from the customer has a day. Any other status clears the date, so a proposal
    // marked open again does not keep the day it was accepted.
    const bool dated = status == ProposalStatus::Accepted || status == ProposalStatus::Declined;
    return change(QStringLiteral("The status of proposal %1 cannot be written in the proposal book")
                      .arg(number),
                  [&](QSqlDatabase& db, const QString& prefix, QSqlError& error) {
                      announce(number);
                      QSqlQuery query(db);
                      prepareChecked(query,
                                     QStringLiteral("UPDATE %1proposals SET status = ?, status_on "
                                                    "= ?, revision = revision + 1 WHERE number = ?")
                                         .arg(prefix));
                      query.addBindValue(statusName(status));
                      query.addBindValue(BookSchema::dateValue(dated ? on : QDate()));
                      query.addBindValue(number);
                      // Each file raises its own revision by 1, which keeps them equal, since an
                      // attached copy held the same one before. A number that the book does not
                      // have changes no row and is not a failure.
                      return run(query, error);
                  });
}

BookChange ProposalBook::remove(int number) {
    refuseChangeWhileAway(number);
    return change(
        QStringLiteral("Proposal %1 cannot be deleted").arg(number),
        [&](QSqlDatabase& db, const QString& prefix, QSqlError& error) {
            announce(number);
            // The count of numbers is left alone, so the number of a deleted proposal is not given
            // to another one.
            QSqlQuery query(db);
            // Its records go with it: the events, the money received, the plan.
            for (const QString& table :
                 {QStringLiteral("receipts"), QStringLiteral("proposal_events"),
                  QStringLiteral("payments"), QStringLiteral("proposals")}) {
                prepareChecked(
                    query, QStringLiteral("DELETE FROM %1%2 WHERE number = ?").arg(prefix, table));
                query.addBindValue(number);
                if (!run(query, error))
                    return false;
            }
            return true;
        });
}

// ---- Import ----

BookChange ProposalBook::importProposals(QList<ImportedProposal>& proposals,
                                         const QList<SavedText>& texts) {
    // Hands a list held in memory to the other importProposals(), which takes its rows one at a
    // time. The numbers go ahead of the rows, in the same order, since all of them are settled
    // before the first row is written.
    QList<int> wanted;
    for (const ImportedProposal& row : proposals) {
        wanted << row.proposal.number;
        if (row.reservedNumber)
            m_acceptedNumbers.insert(row.proposal.number);
    }
    QList<int> given;
    // The set is cleared when this method is left, by an exception too. A later import must not
    // find the numbers accepted for this one.
    const auto accepted = qScopeGuard([this] { m_acceptedNumbers.clear(); });
    const BookChange changed = importProposals(
        wanted,
        [&](const std::function<bool(const ImportedProposal&)>& write, QString&) {
            // The rows are walked from the first each time this runs, once for each file. A
            // refused row ends the walk; true is still returned, as the other side has noted the
            // failure itself.
            for (const ImportedProposal& row : proposals)
                if (!write(row))
                    break;
            return true;
        },
        texts, given);
    // The caller's proposals get their numbers only after the import was committed. If it throws
    // they keep the ones they came with.
    for (qsizetype i = 0; i < proposals.size() && i < given.size(); ++i)
        proposals[i].proposal.number = given[i];
    return changed;
}

BookChange ProposalBook::importProposals(const QList<int>& wanted, const ImportRows& rows,
                                         const QList<SavedText>& texts, QList<int>& given) {
    const auto answering = answer();
    // These are the numbers in the order of the rows, filled when the book is written and used
    // again for the copy. `rows` is also run once for each file, so it must be able to begin from
    // the start again.
    QList<int> numbers;
    return change(
        QStringLiteral("The proposals cannot be imported into the proposal book"),
        [&](QSqlDatabase& db, const QString& prefix, QSqlError& error) {
            if (prefix == m_bookPrefix &&
                !m_dialect->numberImport(db, wanted, m_acceptedNumbers, numbers, error))
                return false;
            // Counted anew for each file: the row reached, the highest number, and whether all
            // went well.
            int highest = 0;
            qsizetype i = 0;
            bool written = true;
            QString why;
            const auto write = [&](const ImportedProposal& row) {
                stillWorking();
                // The file is read a second time after its numbers were checked and may have grown
                // since. A row without a number stops the import.
                if (i >= numbers.size()) {
                    why = QStringLiteral("the file holds more proposals than were checked");
                    return written = false;
                }
                const int number = numbers[i++];
                highest = std::max(highest, number);
                // An imported proposal starts at revision 1 and does not replace anything: one
                // already under its number makes the whole import fail and roll back.
                if (!writeProposal(db, prefix, row.proposal, number, 1, error, false))
                    return written = false;
                for (qsizetype seq = 0; seq < row.receipts.size(); ++seq)
                    if (!insertReceipt(db, prefix, number, int(seq) + 1, row.receipts[seq], error))
                        return written = false;
                int seq = 0;
                for (const ProposalEvent& happened : row.events) {
                    // The mark says that a proposal waits to be moved from the computer it was
                    // made on, which does not hold where it arrives. The sequence number goes up
                    // only for events that are written, so skipping one leaves no gap.
                    if (happened.kind == ProposalEvent::Kind::WaitingForOffice)
                        continue;
                    if (!insertEvent(db, prefix, number, ++seq, happened, error))
                        return written = false;
                }
                return true;
            };
            // Nothing is kept of a reading that stopped or that came short of what was
            // checked (the file changed in between).
            if (!rows(write, why) || !written || i != numbers.size()) {
                // The first reason known is told: a database error, then what the reader or the
                // check of rows said. With neither, the file came short of what was checked.
                if (!error.isValid())
                    error = QSqlError(why.isEmpty() ? QStringLiteral("the file changed while it "
                                                                     "was imported")
                                                    : why,
                                      QString(), QSqlError::UnknownError);
                return false;
            }
            // Saved texts under names the book has not got; the book's own text stays.
            QSqlQuery text(db);
            prepareChecked(text,
                           QStringLiteral("INSERT INTO %1saved_texts (name, body, revision) SELECT "
                                          "?, ?, 1 WHERE NOT EXISTS (SELECT 1 FROM %1saved_texts "
                                          "WHERE name = ?)")
                               .arg(prefix));
            for (const SavedText& saved : texts) {
                // The name is bound twice, to be inserted and to be looked for. When the list has
                // one name twice, the second finds the first already there, so the first is kept.
                for (const QString& value : {saved.name, saved.body, saved.name})
                    text.addBindValue(value);
                if (!run(text, error))
                    return false;
            }
            QSqlQuery last(db);
            prepareChecked(last, QStringLiteral("UPDATE %1book_numbers SET last_given = ? WHERE "
                                                "last_given < ?")
                                     .arg(prefix));
            // After importing 5, 90 and 12 the last number given is at least 90, so the next new
            // proposal does not meet an imported one. With no rows the highest is 0 and nothing
            // changes.
            last.addBindValue(highest);
            last.addBindValue(highest);
            return run(last, error);
        },
        [&] { given = numbers; });
}

QList<int> ProposalBook::numbersOfSame(const Proposal& proposal) const {
    const auto answering = answer();
    QList<int> numbers;
    if (!hasBook())
        return numbers;
    // In SQL a comparison with null is not true, so a proposal without a price needs IS NULL in
    // place of "= ?". The statement then has one place less, and the price below is bound only
    // when there is one.
    const QString sameSelect =
        QStringLiteral("SELECT number FROM proposals WHERE made_on = ? AND customer_name = ? "
                       "AND body = ? AND price_cents %1 ORDER BY number")
            .arg(proposal.price ? QStringLiteral("= ?") : QStringLiteral("IS NULL"));
    QSqlQuery query(db());
    prepareChecked(query, sameSelect);
    for (const QVariant& value : {BookSchema::dateValue(proposal.date),
                                  QVariant(proposal.customer.name), QVariant(proposal.body)})
        query.addBindValue(value);
    if (proposal.price)
        query.addBindValue(BookSchema::centsValue(proposal.price));
    if (!query.exec())
        failOn(QStringLiteral("The proposal book cannot be read"), failureOf(query));
    while (query.next())
        numbers << query.value(0).toInt();
    return numbers;
}

int ProposalBook::numberOfSame(const Proposal& proposal) const {
    const QList<int> same = numbersOfSame(proposal);
    // The numbers come in rising order, so the first is the lowest. Proposal numbers begin at 1,
    // which leaves 0 to say that there is none.
    return same.isEmpty() ? 0 : same.first();
}

int ProposalBook::numberOfCopy(const Proposal& proposal) const {
    const auto answering = answer();
    // The query on four fields narrows the search first. Only what it finds is loaded with its
    // payments and compared whole, including the business, the customer's address and the locale.
    const QList<int> candidates = numbersOfSame(proposal);
    // The page whole, whatever became of it since (its number and status are the book's).
    auto page = [](Proposal whole) {
        whole.number = 0;
        whole.status = ProposalStatus::NotPrinted;
        whole.statusDate = QDate();
        return whole;
    };
    for (int number : candidates)
        if (const std::optional<Proposal> there = load(number);
            there && page(*there) == page(proposal))
            return number;
    return 0;
}

// ---- Events, receipts and saved texts ----

namespace {

// The next sequence number of a proposal's rows in `table`, from the book.
int nextSeq(QSqlDatabase& db, const QString& prefix, const QString& table, int number) {
    // Rows are numbered from 1 within each proposal and table: the highest so far plus one, where
    // none counts as 0. Callers ask this for the book alone and write the same number to the copy.
    return valueOf(db,
                   QStringLiteral("SELECT coalesce(max(seq), 0) FROM %1%2 WHERE number = ?")
                       .arg(prefix, table),
                   {number})
               .toInt() +
           1;
}

// A row added for a proposal raises its revision, so that its copy can be compared.
bool raiseRevision(QSqlDatabase& db, const QString& prefix, int number, QSqlError& error) {
    QSqlQuery query(db);
    prepareChecked(query,
                   QStringLiteral("UPDATE %1proposals SET revision = revision + 1 WHERE number = ?")
                       .arg(prefix));
    query.addBindValue(number);
    // followCopy() compares revisions to see whether a copy is behind. An event or a receipt added
    // without raising the revision would leave that comparison blind to it.
    return run(query, error);
}

} // namespace

BookChange ProposalBook::recordEvent(int number, const ProposalEvent& event) {
    refuseChangeWhileAway(number);
    int seq = 0;
    return change(
        QStringLiteral("The proposal book cannot record what became of proposal %1").arg(number),
        [&](QSqlDatabase& db, const QString& prefix, QSqlError& error) {
            announce(number);
            // The number is worked out on the book and kept for the copy, which is written right
            // after it.
            if (prefix == m_bookPrefix)
                seq = nextSeq(db, prefix, QStringLiteral("proposal_events"), number);
            return insertEvent(db, prefix, number, seq, event, error) &&
                   raiseRevision(db, prefix, number, error);
        });
}

void ProposalBook::releaseMemory() {
    // Only SQLite knows this statement. It gives back memory its cache holds and changes no data,
    // so its outcome is not looked at.
    if (m_connection)
        QSqlQuery(db()).exec(QStringLiteral("PRAGMA shrink_memory"));
}

int ProposalBook::count() const {
    const auto answering = answer();
    if (!hasBook())
        return 0;
    QSqlQuery query(db());
    // A count that cannot be read throws. To return 0 would say that the book is empty.
    if (!query.exec(QStringLiteral("SELECT count(*) FROM proposals")) || !query.next())
        failOn(QStringLiteral("The proposal book cannot be read"), failureOf(query));
    return query.value(0).toInt();
}

QList<int> ProposalBook::waitingForOffice() const {
    const auto answering = answer();
    QList<int> numbers;
    if (!hasBook())
        return numbers;
    // The mark is a row among the events, so DISTINCT lists a proposal once however many marks it
    // has. refuseChangeWhileAway() looks a number up in this list.
    QSqlQuery query(db());
    prepareChecked(query,
                   QStringLiteral("SELECT DISTINCT number FROM proposal_events WHERE kind = ? "
                                  "ORDER BY number"));
    query.addBindValue(eventKindName(ProposalEvent::Kind::WaitingForOffice));
    if (!query.exec())
        failOn(QStringLiteral("The proposal book cannot be read"), failureOf(query));
    while (query.next())
        numbers << query.value(0).toInt();
    return numbers;
}

QString ProposalChange::words() const {
    switch (what) {
    case What::Kept:
        return QStringLiteral("kept");
    case What::Changed:
        return QStringLiteral("changed");
    case What::Deleted:
        return QStringLiteral("deleted");
    // Only a change of status needs the second switch; the other kinds have returned their word
    // already.
    case What::Status:
        break;
    }
    switch (status) {
    case ProposalStatus::Accepted:
        return QStringLiteral("marked accepted");
    case ProposalStatus::Declined:
        return QStringLiteral("marked declined");
    case ProposalStatus::PrintFailed:
        return QStringLiteral("not printed (the printing failed)");
    case ProposalStatus::NotPrinted:
        return QStringLiteral("marked not printed");
    case ProposalStatus::Printed:
        break;
    }
    // Printed can be reached from two sides. Coming from accepted or declined it means that the
    // answer was taken back and the proposal is open again; from any other status it means that
    // the page was printed.
    return wasStatus == ProposalStatus::Accepted || wasStatus == ProposalStatus::Declined
               ? QStringLiteral("marked open")
               : QStringLiteral("printed");
}

QList<ProposalChange> ProposalBook::changes(int number) const {
    QList<ProposalChange> changes;
    // Only the shared book keeps a record of who changed what. For a book in a file the list is
    // empty, and that is not a failure.
    if (!m_dialect->isShared())
        return changes;
    const auto answering = answer();
    QSqlQuery query(db());
    prepareChecked(query, ServerBook::changesOfStatement());
    query.addBindValue(number);
    if (!query.exec())
        failOn(QStringLiteral("The proposal book cannot be read"), failureOf(query));
    while (query.next()) {
        ProposalChange change;
        change.at = query.value(0).toDateTime();
        change.login = query.value(1).toString();
        const QString what = query.value(2).toString();
        // A word that is not known is read as a plain change, so the entry still shows with its
        // time and login.
        change.what = what == QLatin1String("kept")      ? ProposalChange::What::Kept
                      : what == QLatin1String("status")  ? ProposalChange::What::Status
                      : what == QLatin1String("deleted") ? ProposalChange::What::Deleted
                                                         : ProposalChange::What::Changed;
        // A status that is empty or not known is read as printed. words() looks at both statuses
        // for a change of status alone, so this value does not show for the other kinds.
        change.status = statusFromName(query.value(3).toString()).value_or(ProposalStatus::Printed);
        change.wasStatus =
            statusFromName(query.value(4).toString()).value_or(ProposalStatus::Printed);
        changes.append(change);
    }
    return changes;
}

QList<ProposalEvent> ProposalBook::events(int number) const {
    const auto answering = answer();
    QList<ProposalEvent> events;
    if (!hasBook())
        return events;
    QSqlQuery query(db());
    prepareChecked(query,
                   QStringLiteral("SELECT kind, happened_on, detail FROM proposal_events WHERE "
                                  "number = ? ORDER BY seq"));
    query.addBindValue(number);
    if (!query.exec())
        failOn(QStringLiteral("The proposal book cannot be read"), failureOf(query));
    // An event of a kind not known here is read as a reprint, with its date and detail, and so
    // stays in the list. eachWhole() treats such rows differently and leaves them out.
    while (query.next())
        events.append(
            {eventKindFromName(query.value(0).toString()).value_or(ProposalEvent::Kind::Reprint),
             BookSchema::dateFrom(query.value(1)), query.value(2).toString()});
    return events;
}

BookChange ProposalBook::recordReceipt(int number, const Receipt& receipt) {
    const auto answering = answer();
    refuseChangeWhileAway(number);
    const QString what =
        QStringLiteral("The payment received for proposal %1 cannot be kept in the proposal book")
            .arg(number);
    const std::optional<Proposal> proposal = load(number);
    if (!proposal)
        fail(what, QStringLiteral("there is no proposal %1").arg(number),
             RuntimeError::SubscriptOutOfRange);
    // The receipt is judged against the plan and all that was received before it. This comes
    // before the transaction begins, so a refusal has written nothing.
    const QString problem =
        ProposalRules::problemWithReceipt(*proposal, receipts(number), receipt, Today());
    if (!problem.isEmpty())
        fail(what, problem, RuntimeError::TypeMismatch);
    int seq = 0;
    return change(QStringLiteral("The payment received for proposal %1 cannot be kept in the "
                                 "proposal book")
                      .arg(number),
                  [&](QSqlDatabase& db, const QString& prefix, QSqlError& error) {
                      announce(number);
                      // The next number is asked of the book, and the copy is given the same one,
                      // so that removeReceipt() can later find the row in both files by it.
                      if (prefix == m_bookPrefix)
                          seq = nextSeq(db, prefix, QStringLiteral("receipts"), number);
                      return insertReceipt(db, prefix, number, seq, receipt, error) &&
                             raiseRevision(db, prefix, number, error);
                  });
}

BookChange ProposalBook::removeReceipt(int number, int index) {
    const auto answering = answer();
    refuseChangeWhileAway(number);
    const QList<Receipt> kept = receipts(number);
    const QString what =
        QStringLiteral("The payment received for proposal %1 cannot be removed").arg(number);
    // The index is the place in the list that receipts() returns, from 0. It is not the sequence
    // number, which may have gaps after earlier removals.
    if (index < 0 || index >= kept.size())
        fail(what, QStringLiteral("it has no such payment received"),
             RuntimeError::SubscriptOutOfRange);
    const Receipt& removed = kept[index];
    // The text is made while the receipt is still known; once its row is gone, this event is what
    // remains of it. Payments are counted from 1 for the reader, so slot 0 is written as payment
    // 1.
    const ProposalEvent event{
        ProposalEvent::Kind::ReceiptRemoved, Today(),
        QStringLiteral("%1 received on %2 for payment %3")
            .arg(removed.amount.plainText(), removed.date.toString(Qt::ISODate))
            .arg(removed.slot + 1)};
    int seq = 0;
    int eventSeq = 0;
    return change(what, [&](QSqlDatabase& db, const QString& prefix, QSqlError& error) {
        announce(number);
        if (prefix == m_bookPrefix) {
            // The place in the list is turned into the row's sequence number. With rows 1, 3 and 4
            // left, index 1 stands for row 3. The order must be the one receipts() uses. The copy
            // then deletes by this sequence number and does not count for itself.
            seq = valueOf(db,
                          QStringLiteral("SELECT seq FROM %1receipts WHERE number = ? ORDER BY seq "
                                         "LIMIT 1 OFFSET ?")
                              .arg(prefix),
                          {number, index})
                      .toInt();
            eventSeq = nextSeq(db, prefix, QStringLiteral("proposal_events"), number);
        }
        QSqlQuery query(db);
        prepareChecked(
            query,
            QStringLiteral("DELETE FROM %1receipts WHERE number = ? AND seq = ?").arg(prefix));
        query.addBindValue(number);
        query.addBindValue(seq);
        if (!run(query, error))
            return false;
        // What was taken back stays in the proposal's history.
        return insertEvent(db, prefix, number, eventSeq, event, error) &&
               raiseRevision(db, prefix, number, error);
    });
}

QList<Receipt> ProposalBook::receipts(int number) const {
    const auto answering = answer();
    QList<Receipt> receipts;
    if (!hasBook())
        return receipts;
    // The order by sequence number is part of the contract: removeReceipt() takes a place in this
    // list and finds the row by the same order.
    QSqlQuery query(db());
    prepareChecked(query,
                   QStringLiteral("SELECT slot, received_on, amount_cents FROM receipts WHERE "
                                  "number = ? ORDER BY seq"));
    query.addBindValue(number);
    if (!query.exec())
        failOn(QStringLiteral("The proposal book cannot be read"), failureOf(query));
    // An amount that cannot be read counts as an empty Currency, so that the receipt keeps its
    // place in the list and the indexes stay right.
    while (query.next())
        receipts.append({query.value(0).toInt(), BookSchema::dateFrom(query.value(1)),
                         BookSchema::amountFrom(query.value(2)).value_or(Currency())});
    return receipts;
}

QList<DuePayment> ProposalBook::paymentsDue() const {
    const auto answering = answer();
    QList<DuePayment> due;
    if (!hasBook())
        return due;
    QSqlQuery query(db());
    query.setForwardOnly(true);
    // The inner query adds up what was received for one slot, in parts or at once, and gives 0
    // when there is nothing. A payment without an amount is left out, as there is nothing to
    // compare with.
    prepareChecked(
        query,
        QStringLiteral(
            "SELECT p.number, p.customer_name, p.locale, pay.slot, pay.due_on, pay.amount_cents,"
            " coalesce((SELECT sum(r.amount_cents) FROM receipts r WHERE r.number = pay.number"
            " AND r.slot = pay.slot), 0) AS received"
            " FROM proposals p JOIN payments pay ON pay.number = p.number"
            " WHERE p.status = ? AND pay.amount_cents IS NOT NULL"
            " ORDER BY pay.due_on, p.number, pay.slot"));
    query.addBindValue(statusName(ProposalStatus::Accepted));
    if (!query.exec())
        failOn(QStringLiteral("The proposal book cannot be read"), failureOf(query));
    while (query.next()) {
        DuePayment payment;
        payment.number = query.value(0).toInt();
        payment.customer = query.value(1).toString().simplified();
        payment.locale = query.value(2).toString();
        payment.slot = query.value(3).toInt();
        payment.due = BookSchema::dateFrom(query.value(4));
        payment.amount = Currency::fromCents(query.value(5).toLongLong());
        payment.received = Currency::fromCents(query.value(6).toLongLong());
        // A payment received in full is dropped. With 150000 cents due and parts of 50000 and
        // 100000 received, 150000 is not less than 150000; with the first part alone the payment
        // stays and 100000 is left.
        if (payment.received < payment.amount)
            due.append(payment);
    }
    return due;
}

QList<CustomerBlock> ProposalBook::customers() const {
    const auto answering = answer();
    QList<CustomerBlock> customers;
    if (!hasBook())
        return customers;
    QSqlQuery query(db());
    query.setForwardOnly(true);
    // The newest proposal of each name as written, through the customer index; names that
    // differ only in case or accents are one customer below.
    if (!query.exec(QStringLiteral("SELECT customer_name, customer_street, customer_city,"
                                   " customer_state, customer_zip, customer_telephone FROM "
                                   "proposals WHERE number IN (SELECT max(number) FROM "
                                   "proposals GROUP BY customer_name) ORDER BY number DESC")))
        failOn(QStringLiteral("The proposal book cannot be read"), failureOf(query));
    // The rows come newest first, so the first of each name is kept with its latest address, and
    // older spellings of the same name are passed over.
    QSet<QString> seen;
    while (query.next()) {
        const CustomerBlock customer{query.value(0).toString(), query.value(1).toString(),
                                     query.value(2).toString(), query.value(3).toString(),
                                     query.value(4).toString(), query.value(5).toString()};
        const QString key = foldedForSearch(customer.name.simplified());
        // A name that is blank after folding cannot be offered as a customer and is skipped.
        if (key.isEmpty() || seen.contains(key))
            continue;
        seen.insert(key);
        customers.append(customer);
    }
    return customers;
}

QList<ProposalBook::SavedText> ProposalBook::savedTexts() const {
    const auto answering = answer();
    QList<SavedText> texts;
    if (!hasBook())
        return texts;
    QSqlQuery query(db());
    if (!query.exec(QStringLiteral("SELECT name, body FROM saved_texts ORDER BY name")))
        failOn(QStringLiteral("The proposal book cannot be read"), failureOf(query));
    // An empty list means that there are no saved texts, or no book at all; a failure to read has
    // thrown above.
    while (query.next())
        texts.append({query.value(0).toString(), query.value(1).toString()});
    return texts;
}

BookChange ProposalBook::saveText(const SavedText& text) {
    int revision = 1;
    return change(
        QStringLiteral("The text \"%1\" cannot be kept in the proposal book").arg(text.name),
        [&](QSqlDatabase& db, const QString& prefix, QSqlError& error) {
            // A name already in the book goes one revision further, a new one starts at 1. The
            // copy is given the same revision.
            if (prefix == m_bookPrefix)
                revision = valueOf(db,
                                   QStringLiteral("SELECT coalesce(max(revision), 0) "
                                                  "FROM %1saved_texts WHERE name = ?")
                                       .arg(prefix),
                                   {text.name})
                               .toInt() +
                           1;
            QSqlQuery query(db);
            // The text is replaced by deleting and inserting, which serves a new name and a known
            // one alike. Both steps are in one transaction, so a failed insertion brings the old
            // text back.
            prepareChecked(query,
                           QStringLiteral("DELETE FROM %1saved_texts WHERE name = ?").arg(prefix));
            query.addBindValue(text.name);
            if (!run(query, error))
                return false;
            prepareChecked(query, QStringLiteral("INSERT INTO %1saved_texts (name, body, "
                                                 "revision) VALUES (?, ?, ?)")
                                      .arg(prefix));
            query.addBindValue(text.name);
            query.addBindValue(text.body);
            query.addBindValue(revision);
            return run(query, error);
        });
}

std::optional<BookChange> ProposalBook::renameText(const QString& from, const QString& to) {
    const auto answering = answer();
    // There are three outcomes: an empty change when the name stays the same, no value when the
    // new name is taken, and otherwise the result of the change. Nothing is written in the first
    // two.
    if (from == to)
        return BookChange{};
    if (hasBook() &&
        valueOf(db(), QStringLiteral("SELECT count(*) FROM saved_texts WHERE name = ?"), {to})
                .toInt() > 0)
        return std::nullopt;
    return change(
        QStringLiteral("The text \"%1\" cannot be renamed in the proposal book").arg(from),
        [&](QSqlDatabase& db, const QString& prefix, QSqlError& error) {
            QSqlQuery query(db);
            prepareChecked(query, QStringLiteral("UPDATE %1saved_texts SET name = ?, revision "
                                                 "= revision + 1 WHERE name = ?")
                                      .arg(prefix));
            query.addBindValue(to);
            query.addBindValue(from);
            return run(query, error);
        });
}

BookChange ProposalBook::removeText(const QString& name) {
    return change(
        QStringLiteral("The text \"%1\" cannot be deleted from the proposal book").arg(name),
        [&](QSqlDatabase& db, const QString& prefix, QSqlError& error) {
            QSqlQuery query(db);
            prepareChecked(query,
                           QStringLiteral("DELETE FROM %1saved_texts WHERE name = ?").arg(prefix));
            query.addBindValue(name);
            // A name that the book does not have deletes no row and is not a failure.
            return run(query, error);
        });
}

// ---- Reading ----

std::optional<Proposal> ProposalBook::load(int number) const {
    const auto answering = answer();
    if (!hasBook())
        return std::nullopt;
    QSqlQuery query(db());
    prepareChecked(query, QStringLiteral("SELECT %1 FROM proposals WHERE number = ?")
                              .arg(BookSchema::proposalColumnList()));
    query.addBindValue(number);
    if (!query.exec())
        failOn(QStringLiteral("The proposal book cannot be read"), failureOf(query));
    // No value means that there is no proposal of this number. A reading that failed has thrown
    // before this, so callers can tell the two apart.
    if (!query.next())
        return std::nullopt;
    Proposal proposal = BookSchema::proposalFrom(query, 0);

    // The payments are appended by slot. writeProposal() gives a row to each place in the list, so
    // a payment's place here is its slot again, and a receipt's slot can be used to find it.
    QSqlQuery payments(db());
    prepareChecked(
        payments,
        QStringLiteral("SELECT due_on, amount_cents FROM payments WHERE number = ? ORDER BY slot"));
    payments.addBindValue(number);
    if (!payments.exec())
        failOn(QStringLiteral("The proposal book cannot be read"), failureOf(payments));
    while (payments.next())
        proposal.payments.append(
            {BookSchema::dateFrom(payments.value(0)), BookSchema::amountFrom(payments.value(1))});
    if (m_waitingForOffice) {
        // Kept here while away, under this computer's own number.
        const QVariant provisional = valueOf(
            db(),
            QStringLiteral("SELECT count(*) FROM proposal_events WHERE number = ? AND kind = ? "
                           "AND coalesce(detail, '') <> ?"),
            {number, eventKindName(ProposalEvent::Kind::WaitingForOffice), OfficeNumberMark});
        // The detail tells the two kinds of waiting proposals apart: a number given ahead by the
        // office is final, any other is provisional. In the query coalesce turns a null detail
        // into an empty text, because null compared with the mark would drop the row from the
        // count.
        proposal.provisionalNumber = provisional.toInt() > 0;
    }
    return proposal;
}

QList<ProposalSummary> ProposalBook::list(const ProposalSearch& search) const {
    QList<ProposalSummary> summaries;
    // The search is done here and not by the database: each proposal is read with its text, made
    // into a summary and then tested.
    eachListed(
        [&](const ProposalSummary& summary) {
            if (search.matches(summary))
                summaries.append(summary);
        },
        true);
    return summaries;
}

namespace {
// Runs a prepared query of the proposal columns of `listing` and hands on each proposal it
// reads; returns its failure, if any.
std::optional<QSqlError> readEach(QSqlQuery& query, BookSchema::Listing listing,
                                  const std::function<void(const Proposal&)>& visit) {
    if (!query.exec())
        return query.lastError();
    while (query.next())
        visit(BookSchema::proposalFrom(query, 0, listing));
    // next() returns false both at the end and on a failure halfway. Without this look at the
    // error a list that broke off would pass for a complete one.
    if (query.lastError().isValid())
        return query.lastError();
    return std::nullopt;
}

// The same through SQLite's own interface, into one proposal filled anew for each row;
// returns its failure, empty when none.
QString readEachDirectly(QSqlDatabase& db, const QString& select, BookSchema::Listing listing,
                         const std::function<void(const Proposal&)>& visit) {
    SqliteBook::RowReader rows(db, select);
    // The same object is filled again for each row, so what `visit` receives holds only during the
    // call. A visitor that wants to keep a proposal must copy it.
    Proposal proposal;
    while (rows.next()) {
        BookSchema::readProposal(
            proposal, [&rows](int column) { return rows.value(column); }, listing);
        visit(proposal);
    }
    return rows.error();
}
} // namespace

namespace {
// The proposals' columns of `listing` by number, as eachListed and eachForTable read them.
QString orderedSelect(const QString& bookPrefix, BookSchema::Listing listing, Qt::SortOrder order,
                      int beyond, int limit) {
    const bool falling = order == Qt::DescendingOrder;
    // Numbers are whole numbers the program holds: they go into the statement as such.
    QString select = QStringLiteral("SELECT %1 FROM %2proposals")
                         .arg(BookSchema::proposalColumnList(listing), bookPrefix);
    // The reading goes on from a number already seen, which is left out, in the direction of the
    // order. Beyond 500 with a limit of 100 and falling order, the statement asks for numbers
    // below 500, the highest hundred of them. Zero means from the start, and a limit of zero means
    // no limit.
    if (beyond > 0)
        select += QStringLiteral(" WHERE number %1 %2")
                      .arg(falling ? QStringLiteral("<") : QStringLiteral(">"))
                      .arg(beyond);
    select +=
        falling ? QStringLiteral(" ORDER BY number DESC") : QStringLiteral(" ORDER BY number");
    if (limit > 0)
        select += QStringLiteral(" LIMIT %1").arg(limit);
    return select;
}
} // namespace

void ProposalBook::eachListed(const std::function<void(const ProposalSummary&)>& visit,
                              bool withText, int beyond, int limit, Qt::SortOrder order) const {
    const auto answering = answer();
    if (!hasBook())
        return;
    // When the text is not wanted another set of columns is asked for. The same value goes to the
    // statement and to the reader of its rows; they must agree, or values would land in the wrong
    // fields.
    const BookSchema::Listing listing =
        withText ? BookSchema::Listing::Listed : BookSchema::Listing::ListedWithoutText;
    readRows(orderedSelect(m_bookPrefix, listing, order, beyond, limit), listing,
             [&](const Proposal& read) { visit(ProposalSummary::of(read)); });
}

void ProposalBook::readRows(const QString& select, BookSchema::Listing listing,
                            const std::function<void(const Proposal&)>& visit) const {
    const QString failed = QStringLiteral("The proposal book cannot be read");
    // This computer's book through SQLite's own interface, into one proposal filled anew for
    // each row; the office book through Qt SQL, which reads its rows well.
    if (m_connection && SqliteBook::RowReader::isAvailable(db())) {
        const QString failure = readEachDirectly(db(), select, listing, visit);
        // SQLite's own interface gives its failure as words and not as a QSqlError, so it goes to
        // fail() and not through the dialect.
        if (!failure.isEmpty())
            fail(failed, failure, RuntimeError::DeviceIOError);
        return;
    }
    QSqlQuery query(db());
    // On the office book this reads row by row from the connection, one such query at a time.
    // `visit` must not start another reading of the same book while rows are still coming.
    query.setForwardOnly(true);
    prepareChecked(query, select);
    const auto handOn = [&](const Proposal& read) {
        stillWorking();
        visit(read);
    };
    // A failure can come after some rows have been handed on. The exception tells the caller that
    // what it gathered is not complete.
    if (const std::optional<QSqlError> failure = readEach(query, listing, handOn))
        failOn(failed, *failure);
}

void ProposalBook::eachWhole(const std::function<void(const ImportedProposal&)>& visit) const {
    const auto answering = answer();
    if (!hasBook())
        return;
    // One query over each table, walked together, takes the place of three further queries for
    // each proposal. All four must be ordered by number, or rows would be missed.
    const QString failed = QStringLiteral("The proposal book cannot be read");
    // Each of the lists by number, read side by side with the proposals.
    const auto opened = [&](const QString& select) {
        auto query = std::make_unique<QSqlQuery>(db());
        // Qt's PostgreSQL driver reads a forward-only query row by row from the connection,
        // one such query at a time: there, each reading is taken whole.
        query->setForwardOnly(!m_server);
        if (!query->exec(select))
            failOn(failed, query->lastError());
        return query;
    };
    const auto proposals = opened(QStringLiteral("SELECT %1 FROM proposals ORDER BY number")
                                      .arg(BookSchema::proposalColumnList()));
    const auto payments = opened(
        QStringLiteral("SELECT number, due_on, amount_cents FROM payments ORDER BY number, slot"));
    const auto receipts = opened(QStringLiteral("SELECT number, slot, received_on, amount_cents "
                                                "FROM receipts ORDER BY number, seq"));
    const auto events = opened(QStringLiteral("SELECT number, kind, happened_on, detail FROM "
                                              "proposal_events ORDER BY number, seq"));
    // One of the lists beside the proposals. `more` says that its query stands on a row not yet
    // handed on.
    struct Side {
        QSqlQuery* query;
        bool more;
    };
    // Each query is moved to its first row here, as rowsOf() looks at the current row before it
    // moves on.
    Side sides[] = {{payments.get(), payments->next()},
                    {receipts.get(), receipts->next()},
                    {events.get(), events->next()}};
    // The rows of one side that belong to `number`, each handed to `take`.
    const auto rowsOf = [&](Side& side, int number, const std::function<void(QSqlQuery&)>& take) {
        // Rows of a lower number belong to no proposal that is read, and are passed over. With
        // proposals 3 and 5 and payments of 3, 3, 4 and 5, proposal 3 takes two rows; for 5 the
        // row of 4 is skipped and the last one taken.
        while (side.more && side.query->value(0).toInt() < number)
            side.more = side.query->next();
        while (side.more && side.query->value(0).toInt() == number) {
            take(*side.query);
            side.more = side.query->next();
        }
    };
    // One object serves all proposals, and the visitor must copy what it keeps. The proposal is
    // assigned new each time, while the receipts and events have to be cleared by hand.
    ImportedProposal whole;
    while (proposals->next()) {
        stillWorking();
        whole.proposal = BookSchema::proposalFrom(*proposals, 0);
        whole.receipts.clear();
        whole.events.clear();
        const int number = whole.proposal.number;
        rowsOf(sides[0], number, [&](QSqlQuery& row) {
            whole.proposal.payments.append(
                {BookSchema::dateFrom(row.value(1)), BookSchema::amountFrom(row.value(2))});
        });
        rowsOf(sides[1], number, [&](QSqlQuery& row) {
            whole.receipts.append({row.value(1).toInt(), BookSchema::dateFrom(row.value(2)),
                                   BookSchema::amountFrom(row.value(3)).value_or(Currency())});
        });
        rowsOf(sides[2], number, [&](QSqlQuery& row) {
            const std::optional<ProposalEvent::Kind> kind =
                eventKindFromName(row.value(1).toString());
            // The waiting mark concerns this computer alone, and an event of an unknown kind
            // cannot be written under a name; neither is handed on.
            if (kind && *kind != ProposalEvent::Kind::WaitingForOffice)
                whole.events.append(
                    {*kind, BookSchema::dateFrom(row.value(2)), row.value(3).toString()});
        });
        visit(whole);
    }
    // All four are looked at, since a side that broke off looks the same as one that ended. By
    // then the proposals have been handed on, so on this exception a caller has to discard what it
    // made of them.
    for (QSqlQuery* query : {proposals.get(), payments.get(), receipts.get(), events.get()})
        if (query->lastError().isValid())
            failOn(failed, query->lastError());
}

void ProposalBook::eachForTable(const std::function<void(const Proposal&)>& visit,
                                Qt::SortOrder order, int beyond, int limit) const {
    const auto answering = answer();
    if (!hasBook())
        return;
    const BookSchema::Listing listing = BookSchema::Listing::Table;
    // The proposal is handed on as it was read, without a summary made of it. It has only the
    // columns of this listing filled, and for a book in a file it is one object used again for
    // each row.
    readRows(orderedSelect(m_bookPrefix, listing, order, beyond, limit), listing, visit);
}

void ProposalBook::eachListedOf(const QList<int>& numbers,
                                const std::function<void(const ProposalSummary&)>& visit) const {
    const auto answering = answer();
    if (!hasBook())
        return;
    constexpr qsizetype Batch = 500;
    const BookSchema::Listing listing = BookSchema::Listing::Listed;
    // The statement has one placeholder for each number, and databases limit how many a statement
    // may have, so long lists are cut: 1200 numbers are read as 500, 500 and 200. The rows are
    // ordered by number within a batch, not in the order asked for, and numbers that the book does
    // not have are passed over.
    for (qsizetype from = 0; from < numbers.size(); from += Batch) {
        const QList<int> batch = numbers.mid(from, Batch);
        QSqlQuery query(db());
        query.setForwardOnly(true);
        prepareChecked(
            query, QStringLiteral("SELECT %1 FROM proposals WHERE number IN (%2) ORDER BY number")
                       .arg(BookSchema::proposalColumnList(listing),
                            BookSchema::placeholders(int(batch.size()))));
        // The statement was made for the size of this batch, which is smaller for the last one, so
        // there is one value for each place.
        for (const int number : batch)
            query.addBindValue(number);
        if (const std::optional<QSqlError> failure = readEach(
                query, listing, [&](const Proposal& read) { visit(ProposalSummary::of(read)); }))
            failOn(QStringLiteral("The proposal book cannot be read"), *failure);
    }
}

QString ProposalBook::textStart(int number, int length) const {
    const auto answering = answer();
    if (!hasBook())
        return {};
    QSqlQuery query(db());
    query.setForwardOnly(true);
    prepareChecked(query,
                   QStringLiteral("SELECT substr(body, 1, ?) FROM proposals WHERE number = ?"));
    // The length stands first in the statement and is bound first. SQL counts characters from 1,
    // so a length of 80 gives characters 1 to 80, or the whole text when it is shorter.
    query.addBindValue(length);
    query.addBindValue(number);
    if (!query.exec())
        failOn(QStringLiteral("The proposal book cannot be read"), failureOf(query));
    // A number that is not in the book gives an empty text, the same as a proposal without text.
    return query.next() ? query.value(0).toString() : QString();
}

void ProposalBook::eachTextStart(
    int length, const std::function<void(int number, const QString& start)>& visit) const {
    const auto answering = answer();
    if (!hasBook())
        return;
    QSqlQuery query(db());
    query.setForwardOnly(true);
    // The database cuts the texts, so long bodies are not carried over whole only to show their
    // beginnings.
    prepareChecked(
        query, QStringLiteral("SELECT number, substr(body, 1, ?) FROM proposals ORDER BY number"));
    query.addBindValue(length);
    if (!query.exec())
        failOn(QStringLiteral("The proposal book cannot be read"), failureOf(query));
    while (query.next())
        visit(query.value(0).toInt(), query.value(1).toString());
    // The loop also ends when a row cannot be read, and only this tells that from the end of the
    // book.
    if (query.lastError().isValid())
        failOn(QStringLiteral("The proposal book cannot be read"), failureOf(query));
}

void ProposalBook::tellOnce(const QString& notice) {
    // The notice joins those of the opening and waits with them for takeOpeningNotice().
    tell(notice);
}
