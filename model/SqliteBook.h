#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

// What the proposal book needs of SQLite and of no other engine: connections to a file,
// the meaning of its result codes, its own integrity check, a copy attached to the book's
// connection and a database written whole into a file. Everything engine-specific about
// the book's file lives here.
namespace SqliteBook {

// A connection of its own to one file, closed and removed when it goes.
class Connection {
public:
    enum class Mode { ReadWrite, ReadOnly };
    Connection(const QString& path, Mode mode, int busyMilliseconds = 3000);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    QSqlDatabase& db() { return m_db; }
    const QString& path() const { return m_path; }

private:
    QString m_name;
    QString m_path;
    QSqlDatabase m_db;
};

// What a book file was found to be. Damaged is only what SQLite itself calls damaged (or a
// database that is not a proposal book); a lock, a permission or an I/O failure is a Fault,
// which never costs the file its place.
enum class Health { Sound, Old, Damaged, Fault };

struct Examination {
    Health health = Health::Sound;
    QString problem;       // in plain words, for a Fault
    int nativeCode = 0;    // SQLite's result code, for a Fault
    int schemaVersion = 0; // for Sound: the book_schema version
};

// Examines the database that the connection has open (opening it if need be) under the
// schema name `schema` ("main", or an attached copy's name). A hot journal has been rolled
// back by the read-write open before anything is judged; on a read-only connection it is a
// Fault with the code SQLITE_READONLY, for the caller to read a private copy instead.
// `thorough`: SQLite's own check of every page (quick_check), which reads the whole file,
// unless it was made ahead on the file as it is (foundSoundAhead); otherwise only the file's
// header, its tables and their version are looked at, and damage elsewhere shows when a
// page is read (isDamage).
Examination examine(QSqlDatabase& db, const QString& schema = QStringLiteral("main"),
                    bool thorough = true);
// True for a failure that SQLite gives for a damaged file.
bool isDamage(const QSqlError& error);

// The primary result code of a failure (the low byte of the extended code).
int primaryCode(const QSqlError& error);
bool isFullDisk(const QSqlError& error);
bool isReadOnlyConnectionBlocked(const QSqlError& error); // a hot journal seen read-only
bool isPermission(const QSqlError& error);

// Attaches the file at `path` to the connection as `name`, with a short wait for a lock.
bool attach(QSqlDatabase& db, const QString& path, const QString& name, QSqlError& error);
void detach(QSqlDatabase& db, const QString& name);

// Writes the database `schema` of the connection whole into `path`, an empty file.
bool writeWholeInto(QSqlDatabase& db, const QString& schema, const QString& path, QSqlError& error);

// A query read straight through SQLite's own interface, on the connection's own handle: for
// a list of many thousand rows, where Qt SQL's conversions of every value would cost more
// than reading the rows. Texts come as UTF-8, without a copy, valid until the next row.
class RowReader {
public:
    // True when the connection is SQLite's and its library's interface is at hand.
    static bool isAvailable(QSqlDatabase& db);
    // Prepares `sql` on the connection; a failure is in error().
    RowReader(QSqlDatabase& db, const QString& sql);
    ~RowReader();
    RowReader(const RowReader&) = delete;
    RowReader& operator=(const RowReader&) = delete;

    // The next row; false at the end or on a failure (then error() says which).
    bool next();
    QVariant value(int column) const;
    const QString& error() const { return m_error; }

private:
    void* m_connection = nullptr; // sqlite3
    void* m_statement = nullptr;  // sqlite3_stmt
    QString m_error;
    // Each column's last short text and its value: a text that repeats from row to row (a
    // status, a plan, a day) is made once.
    mutable std::vector<QByteArray> m_lastText;
    mutable std::vector<QVariant> m_lastValue;
};

// The files that SQLite keeps beside a database and that belong to it: they travel with
// it on every rename and never outlive it.
QStringList companionSuffixes();

// The highest proposal number that a book file shows, read without changing it or taking a
// lock; 0 when it shows none (not a book, or too damaged to tell).
int highestNumberIn(const QString& path);

// The number of proposals in a book file, read as above; -1 when it cannot be told.
int proposalCountIn(const QString& path);

} // namespace SqliteBook
