#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// What the proposal book needs of a PostgreSQL server and of no other engine: where the
// server is, a connection to it through Qt SQL's QPSQL driver, the meaning of its failures
// in plain words, and the statements in which its SQL differs from SQLite's. Larkspan keeps
// no password: libpq reads ~/.pgpass and PGPASSWORD itself.
namespace ServerBook {

// The office book's place, as Larkspan.ini keeps it:
// postgresql://user@host:port/database. A host that is a folder (libpq's Unix socket) is
// given as a query, postgresql://user@/database?host=/run/postgresql.
struct ServerAddress {
    QString host; // a name, an address, or a folder that holds the server's socket
    int port = 5432;
    QString database;
    QString user;
    // TLS, as libpq takes them: "require", "verify-full" ...; the root certificate's file.
    // Empty: libpq's own defaults (and PGSSLMODE).
    QString sslMode;
    QString sslRootCert;

    // Reads a libpq connection URI ("postgresql://" or "postgres://"); nothing, with the
    // reason in `problem`, for one that is not.
    static std::optional<ServerAddress> fromUri(const QString& uri, QString* problem = nullptr);
    QString uri() const;
    bool operator==(const ServerAddress&) const = default;
};

// The name of the notification that every change of the office book sends, so that the
// other estimators' windows read it again.
QString changeChannel();

// How long a statement may run, and wait for a lock, before the server ends it; how soon
// TCP finds a server gone. A failure is then told within seconds, never a frozen window.
constexpr int StatementTimeoutSeconds = 15;
constexpr int LockTimeoutSeconds = 5;

// How long the book waits for a server that gives no sign of life at all (a server process
// stopped, a machine frozen: the server's own timeouts cannot end what it does not run)
// before it gives the connection up. Longer than the statement timeout, so that a server
// that is only busy says so itself. Tests shorten it.
int answerSeconds();
void setAnswerSeconds(int seconds);

class AnswerWatch;

// A connection of its own to the server's database, closed and removed when it goes.
class Connection {
public:
    explicit Connection(const ServerAddress& address, int timeoutSeconds = 5);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens the connection; false with the reason in db().lastError().
    bool open();
    QSqlDatabase& db() { return m_db; }
    const ServerAddress& address() const { return m_address; }

    // While one exists, the book is waiting on the server: a wait with no sign of life
    // (alive()) for answerSeconds() has the connection cut, so that it ends as a lost
    // connection instead of a window frozen for good. They nest.
    class Answering {
    public:
        explicit Answering(Connection* connection);
        ~Answering();
        Answering(const Answering&) = delete;
        Answering& operator=(const Answering&) = delete;

    private:
        Connection* m_connection;
    };
    // A statement is about to be sent: the wait for the server starts anew.
    void alive();
    // True once the connection was cut for want of an answer.
    bool gaveUp() const;

private:
    QString m_name;
    ServerAddress m_address;
    QSqlDatabase m_db;
    std::unique_ptr<AnswerWatch> m_watch;
};

// True when the driver for PostgreSQL (Debian's libqt6sql6-psql) is there.
bool driverAvailable();

// A failure of the server, said in plain words: what failed and what to do. `lost`: the
// connection was found lost (isConnectionLost); `gaveUp`: it was cut for want of an answer.
QString plainProblem(const QSqlError& error, const ServerAddress& address, bool lost = false,
                     bool gaveUp = false);
// True for a failure of the connection itself (the server went away), rather than of a
// statement: the book can no longer be reached.
bool isConnectionLost(const QSqlError& error, const QSqlDatabase& db);

// The statements that set up an empty database for the book, after the tables that both
// engines share.
QStringList setUpStatements();
// The record of who kept, changed, marked or deleted each proposal, and when: written by the
// server itself (a trigger on the proposals, run with their owner's rights), so that every
// estimator's change is in it, under the login that made it, and no estimator can alter it.
// Made by setting the book up; the statements that make it, and one that answers (one row,
// one value) whether it is there.
QStringList changeRecordStatements();
QString hasChangeRecordStatement();
// A proposal's changes, oldest first, bound its number: when (a time stamp with its zone),
// the login, what ("kept", "changed", "status", "deleted"), the status it was given and the
// one it had.
QString changesOfStatement();

// Taken first in every transaction that sets up or changes the schema, so that two
// estimators who start at once do not both create the tables.
QString schemaLockStatement();
// Taken by a change that gives numbers of its choosing and raises the sequence (an import),
// and, shared, by every change that takes the sequence's next number: an import never
// meets a number being taken.
QString numbersLockStatement();
QString numbersSharedLockStatement();
// One row, one value: true when the database holds the book's tables.
QString hasBookStatement();
// One row, one value: the number that the next proposal gets, without taking it.
QString peekNumberStatement();
// One row, one value: a number of its own for a new proposal, never given again.
QString takeNumberStatement();
// As many rows as bound, each a number of its own, never given again.
QString takeNumbersStatement();
// The numbers of those bound (one text, "{1,2,3}") that proposals of the book have.
QString numbersInBookStatement();
// Raises the numbers so that the next one given is above the one bound.
QString raiseNumbersStatement();
// Tells the other connections that the book has changed, once the transaction commits, with
// what changed bound: the numbers of the proposals changed, comma-separated, or
// everythingChanged().
QString announceChangeStatement();
QString everythingChanged();
// The numbers a change's notice names; empty when anything may have changed.
QList<int> changedNumbers(const QString& notice);

} // namespace ServerBook
