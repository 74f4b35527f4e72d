/*
 * Opens the book as a SQLite file, judges whether it can be used, and reads it or copies it whole.
 * examine() does the judging: it opens the file if needed, checks its pages when asked to be
 * thorough, then looks for the tables and their version; a failed call goes to judge(), which
 * turns SQLite's code into a Health and words for the user. Connection owns a named Qt connection,
 * while readUnchanged makes a brief immutable one for looking into a file without touching it.
 * RowReader goes past Qt to the sqlite3 handle beneath, so the database must stay open as long as
 * the reader lives.
 */
#include "SqliteBook.h"

#include "BookSchema.h"
#include "CheckAhead.h"
#include <sqlite3.h>

#include <QFile>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QUrl>
#include <QVariant>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SqliteBook {

namespace {

// SQLite's primary result codes that the book tells apart.
constexpr int SqlitePerm = 3;
constexpr int SqliteBusy = 5;
constexpr int SqliteLocked = 6;
constexpr int SqliteReadOnly = 8;
constexpr int SqliteIoErr = 10;
constexpr int SqliteCorrupt = 11;
constexpr int SqliteFull = 13;
constexpr int SqliteCantOpen = 14;
constexpr int SqliteNotADatabase = 26;

// Why a file that SQLite cannot open cannot be opened, asked of the system itself: SQLite
// says "unable to open" alike for a missing permission and for a folder in the file's place.
int openErrno(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    // Without O_CREAT a missing file gives ENOENT and is not made. O_NOFOLLOW makes a symbolic
    // link in the last place fail with ELOOP.
    const int handle = ::open(name.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (handle >= 0) {
        ::close(handle);
        return 0;
    }
    return errno;
}

Examination fault(const QString& problem, int code) {
    return {Health::Fault, problem, code, 0};
}

// Expects the error of a call that failed. Damage carries no words of its own, whereas a fault
// says what the user can do about it.
Examination judge(const QSqlError& error, const QString& path) {
    const int code = primaryCode(error);
    switch (code) {
    case SqliteCorrupt:
    case SqliteNotADatabase:
        return {Health::Damaged, {}, code, 0};
    case SqliteCantOpen: {
        const int cause = openErrno(path);
        // A folder in the book's place holds no book: it is moved aside like a damaged one.
        if (cause == EISDIR)
            return {Health::Damaged, {}, code, 0};
        // Reported as SqlitePerm instead of the code 14 that SQLite gave, so the result tells a
        // missing permission from other failures to open.
        if (cause == EACCES || cause == EPERM || cause == EROFS)
            return fault(QStringLiteral("Larkspan may not read and write this file (permission "
                                        "denied). Give your user read and write permission on "
                                        "it and on its folder"),
                         SqlitePerm);
        // A missing file ends here, as does one that opened without trouble when the system was
        // asked.
        return fault(QStringLiteral("the file cannot be opened (%1)").arg(error.text().trimmed()),
                     code);
    }
    case SqliteBusy:
    case SqliteLocked:
        return fault(QStringLiteral("another program holds the file locked. Close any other "
                                    "program that has it open, then try again"),
                     code);
    case SqlitePerm:
    case SqliteReadOnly:
        return fault(QStringLiteral("Larkspan may not write this file or its folder (permission "
                                    "denied). Give your user write permission on them"),
                     code);
    case SqliteFull:
        return fault(QStringLiteral("the disk is full. Make room on it, then try again"), code);
    case SqliteIoErr:
        return fault(QStringLiteral("the disk could not be read or written (%1)")
                         .arg(error.text().trimmed()),
                     code);
    default:
        return fault(error.text().trimmed(), code);
    }
}

} // namespace

// Only sets the connection up; the file is not touched until it is opened. The busy timeout is how
// long SQLite keeps trying on a locked file before it reports SqliteBusy.
Connection::Connection(const QString& path, Mode mode, int busyMilliseconds) : m_path(path) {
    static int counter = 0;
    m_name = QStringLiteral("larkspan-book-%1").arg(++counter);
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    m_db.setDatabaseName(path);
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyMilliseconds);
    // Without this option, opening a path that does not exist creates an empty file there.
    if (mode == Mode::ReadOnly)
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    m_db.setConnectOptions(options);
}

Connection::~Connection() {
    m_db.close();
    // The member has to let go of the connection before Qt removes it by name.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

// SQLite's extended codes keep the primary one in the low byte: 266, a failed read, & 0xFF gives
// 10, SqliteIoErr. An error without a code gives 0.
int primaryCode(const QSqlError& error) {
    return error.nativeErrorCode().toInt() & 0xFF;
}

bool isFullDisk(const QSqlError& error) {
    return primaryCode(error) == SqliteFull;
}

bool isReadOnlyConnectionBlocked(const QSqlError& error) {
    return primaryCode(error) == SqliteReadOnly;
}

// Code 8 counts here too, so for such an error both this and isReadOnlyConnectionBlocked() are
// true.
bool isPermission(const QSqlError& error) {
    const int code = primaryCode(error);
    return code == SqlitePerm || code == SqliteReadOnly;
}

bool isDamage(const QSqlError& error) {
    const int code = primaryCode(error);
    return code == SqliteCorrupt || code == SqliteNotADatabase;
}

namespace {
// The file that the connection holds open under the schema name.
QString fileOf(QSqlDatabase& db, const QString& schema) {
    if (schema == QLatin1String("main"))
        return db.databaseName();
    // Each row of database_list holds a number, the schema's name and its file, hence columns 1
    // and 2. A schema that is not attached gives an empty text.
    QSqlQuery list(db);
    if (list.exec(QStringLiteral("PRAGMA database_list")))
        while (list.next())
            if (list.value(1).toString() == schema)
                return list.value(2).toString();
    return {};
}
} // namespace

// Opens a closed connection and leaves it open. `schema` is "main" or the name given to attach();
// it goes into the SQL as text, because SQLite cannot bind a schema's name.
Examination examine(QSqlDatabase& db, const QString& schema, bool thorough) {
    const QString path = schema == QLatin1String("main") ? db.databaseName() : QString();
    if (!db.isOpen() && !db.open())
        return judge(db.lastError(), db.databaseName());
    QSqlQuery check(db);
    // The schema names come from the program, never from outside.
    if (thorough && !foundSoundAhead(fileOf(db, schema))) {
        if (!check.exec(QStringLiteral("PRAGMA %1.quick_check").arg(schema)))
            return judge(check.lastError(), db.databaseName());
        // quick_check answers with a single row "ok" or with rows that describe faults, so the
        // first row is enough to decide.
        if (!check.next() || check.value(0).toString() != QLatin1String("ok"))
            return {Health::Damaged, {}, SqliteCorrupt, 0};
    }
    QSqlQuery tables(db);
    if (!tables.exec(
            QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table'").arg(schema)))
        return judge(tables.lastError(), db.databaseName());
    QStringList found;
    while (tables.next())
        found << tables.value(0).toString();
    const QStringList whole = BookSchema::tableNames();
    // Every table of the schema must be there; further tables do no harm.
    if (std::all_of(whole.begin(), whole.end(),
                    [&](const QString& table) { return found.contains(table); })) {
        QSqlQuery version(db);
        if (!version.exec(QStringLiteral("SELECT max(version) FROM %1.book_schema").arg(schema)))
            return judge(version.lastError(), db.databaseName());
        // max() over an empty table still gives one row, holding null, which reads as version 0
        // and passes as sound.
        const int number = version.next() ? version.value(0).toInt() : 0;
        if (number > BookSchema::Version)
            return fault(QStringLiteral("the book was written by a newer version of Larkspan. "
                                        "Start that version, or one as new"),
                         0);
        return {Health::Sound, {}, 0, number};
    }
    // The first book, before values and versions: two tables of text.
    if (found.contains(QStringLiteral("proposals")) && found.contains(QStringLiteral("payments")) &&
        !found.contains(QStringLiteral("book_schema")))
        return {Health::Old, {}, 0, 1};
    Q_UNUSED(path);
    // A readable SQLite file without the book's tables, an empty one included, counts as damaged.
    // Its code is 0, which sets it apart from the SqliteCorrupt of a failed check.
    return {Health::Damaged, {}, 0, 0};
}

// The path is bound, so quotes in it do no harm, but `name` becomes part of the SQL and must be a
// plain identifier. `error` is set only on failure.
bool attach(QSqlDatabase& db, const QString& path, const QString& name, QSqlError& error) {
    QSqlQuery query(db);
    query.prepare(QStringLiteral("ATTACH DATABASE ? AS %1").arg(name));
    query.addBindValue(path);
    if (!query.exec()) {
        error = query.lastError();
        return false;
    }
    return true;
}

// A failure, such as a schema still in use, is not reported, and the schema then stays attached.
void detach(QSqlDatabase& db, const QString& name) {
    QSqlQuery query(db);
    query.exec(QStringLiteral("DETACH DATABASE %1").arg(name));
}

// VACUUM INTO reads through the connection, so committed changes that are still in the -wal file
// get into the copy. SQLite refuses it inside an open transaction, or when the target exists and
// is not empty.
bool writeWholeInto(QSqlDatabase& db, const QString& schema, const QString& path,
                    QSqlError& error) {
    QSqlQuery vacuum(db);
    vacuum.prepare(QStringLiteral("VACUUM %1 INTO ?").arg(schema));
    vacuum.addBindValue(path);
    if (!vacuum.exec()) {
        error = vacuum.lastError();
        return false;
    }
    return true;
}

// Appended to the book's path, these name the files that belong with it. One left behind could be
// applied to another book put in the same place.
QStringList companionSuffixes() {
    return {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};
}

namespace {

// Runs `read` on the file opened as it is, unchanged and unlocked: SQLite's immutable
// open, which looks at no journal and writes nothing.
template <typename Read> void readUnchanged(const QString& path, Read read) {
    struct stat entry {};
    // A link, a folder, an empty file or a missing one is passed over without calling `read`, so
    // callers have to start from the value that means nothing was found.
    if (::lstat(QFile::encodeName(path).constData(), &entry) != 0 || !S_ISREG(entry.st_mode) ||
        entry.st_size == 0)
        return;
    static int counter = 0;
    const QString name = QStringLiteral("larkspan-look-%1").arg(++counter);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        // Full encoding keeps a "?" or "#" in the file's name from ending the path early. The
        // immutable setting is read only because QSQLITE_OPEN_URI is given below.
        db.setDatabaseName(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) +
                           QStringLiteral("?immutable=1"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY"));
        if (db.open())
            read(db);
        db.close();
    }
    // The inner block has ended by now and taken `db` with it, as Qt requires before a connection
    // is removed.
    QSqlDatabase::removeDatabase(name);
}

} // namespace

// Takes the highest of three sources, because a deleted proposal's number may survive only in the
// counters: with 40 in proposals and 43 last given, the answer is 43. A table that the file lacks
// just fails its query and is skipped; with nothing found the answer is 0.
int highestNumberIn(const QString& path) {
    int highest = 0;
    readUnchanged(path, [&](QSqlDatabase& db) {
        for (const char* statement :
             {"SELECT max(number) FROM proposals", "SELECT max(last_given) FROM book_numbers",
              "SELECT max(seq) FROM sqlite_sequence WHERE name = 'proposals'"}) {
            QSqlQuery query(db);
            if (query.exec(QLatin1String(statement)) && query.next())
                highest = std::max(highest, query.value(0).toInt());
        }
    });
    return highest;
}

int proposalCountIn(const QString& path) {
    // Tells a file that could not be read or has no proposals table, -1, from a book with no
    // proposals, 0.
    int count = -1;
    readUnchanged(path, [&](QSqlDatabase& db) {
        QSqlQuery query(db);
        if (query.exec(QStringLiteral("SELECT count(*) FROM proposals")) && query.next())
            count = query.value(0).toInt();
    });
    return count;
}

// The type's name has to be checked first, because the constructor casts the handle's data without
// a further test.
bool RowReader::isAvailable(QSqlDatabase& db) {
    const QVariant handle = db.driver()->handle();
    return handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0;
}

RowReader::RowReader(QSqlDatabase& db, const QString& sql) {
    if (!isAvailable(db)) {
        m_error = QStringLiteral("SQLite's own interface is not at hand");
        return;
    }
    // The variant holds the pointer itself, so its data is the address of a sqlite3*, which
    // explains the extra level.
    auto* connection = *static_cast<sqlite3* const*>(db.driver()->handle().data());
    sqlite3_stmt* statement = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(connection, text.constData(), int(text.size()), &statement, nullptr) !=
        SQLITE_OK) {
        m_error = QString::fromUtf8(sqlite3_errmsg(connection));
        sqlite3_finalize(statement);
        return;
    }
    // Set only after a successful prepare, so next() on a reader that failed returns false and the
    // reason is in m_error.
    m_connection = connection;
    m_statement = statement;
}

RowReader::~RowReader() {
    if (m_statement)
        sqlite3_finalize(static_cast<sqlite3_stmt*>(m_statement));
}

// False means either the end of the rows or a failure; only m_error tells them apart.
bool RowReader::next() {
    if (!m_statement)
        return false;
    const int result = sqlite3_step(static_cast<sqlite3_stmt*>(m_statement));
    if (result == SQLITE_ROW)
        return true;
    if (result != SQLITE_DONE)
        m_error = QString::fromUtf8(sqlite3_errmsg(static_cast<sqlite3*>(m_connection)));
    return false;
}

// Valid only after next() returned true, for a column that the query has. The type follows the
// value stored in this row, not the column's declaration.
QVariant RowReader::value(int column) const {
    auto* statement = static_cast<sqlite3_stmt*>(m_statement);
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(statement, column));
    default: {
        // SQLite owns these bytes and may reuse them at the next step, so they are copied below.
        // The length is asked after the text, since fetching the text may convert the value.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        const QByteArrayView bytes(text, sqlite3_column_bytes(statement, column));
        // Long texts (a proposal's body) seldom repeat: made each time.
        if (bytes.size() > 64)
            return QVariant(QString::fromUtf8(bytes));
        if (size_t(column) >= m_lastText.size()) {
            m_lastText.resize(size_t(column) + 1);
            m_lastValue.resize(size_t(column) + 1);
        }
        QByteArray& last = m_lastText[size_t(column)];
        // Consecutive rows often repeat a short text: "sent", "sent", "won" builds two strings,
        // not three. isNull() marks a slot not used yet; without it a first empty text would match
        // the slot and return its invalid value.
        if (last.isNull() || QByteArrayView(last) != bytes) {
            last = bytes.toByteArray();
            m_lastValue[size_t(column)] = QVariant(QString::fromUtf8(bytes));
        }
        return m_lastValue[size_t(column)];
    }
    }
}

} // namespace SqliteBook
