/*
 * Supplies the numbering, change notices and error wording in which the two engines differ, behind
 * one interface made by the two factory functions at the end. The SQLite side works numbers out in
 * C++ from the highest one recorded; the server side has statements from ServerBook lock, raise
 * and take them. Nearly every query goes through one helper that reports failure by returning
 * false and filling the caller's `error`, so a method stops at its first failed statement. Neither
 * dialect begins or commits a transaction here, so callers must hold one around the numbering
 * calls.
 */
#include "BookDialect.h"

#include "ProposalRules.h"
#include "RuntimeError.h"
#include "ServerBook.h"
#include "SqliteBook.h"

#include <QSqlQuery>
#include <QStringList>
#include <algorithm>

namespace {

// One statement, prepared, bound and run; false with the failure in `error`.
bool run(QSqlQuery& query, const QString& statement, const QVariantList& values, QSqlError& error) {
    // The values are bound by position, so their order must match the statement's placeholders.
    // `error` is written only on failure, and on success the query is left before its first row: a
    // caller must call next() before reading a value.
    if (!query.prepare(statement)) {
        error = query.lastError();
        return false;
    }
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        error = query.lastError();
        return false;
    }
    return true;
}

// Gives the refusal the shape of a database failure, so that it travels through the same `error`
// parameter and failureOf() can show its text like any other.
QSqlError noNumberLeft(qint64 lastGiven) {
    return QSqlError(QStringLiteral("the book has no number left to give: its last number "
                                    "given is %1, past the highest a proposal can have (%2)")
                         .arg(lastGiven)
                         .arg(ProposalRules::HighestNumber),
                     QString(), QSqlError::StatementError);
}

// This computer's book: its numbers counted in its book_numbers table, given in the change
// that keeps the proposal (SQLite lets one writer in at a time); nobody else to tell.
class SqliteDialect : public BookDialect {
public:
    QString bookPrefix() const override { return QStringLiteral("main."); }

    qint64 peekNumber(QSqlDatabase& db) const override {
        QSqlQuery query(db);
        QSqlError error;
        if (!run(query, QStringLiteral("SELECT max(last_given) FROM main.book_numbers"), {},
                 error) ||
            !query.next())
            return 1;
        // max() over an empty table still yields one row, holding NULL, which converts to 0: a new
        // book therefore starts at 1. With 41 as the last given, the answer is 42.
        return query.value(0).toLongLong() + 1;
    }

    std::optional<int> takeNumber(QSqlDatabase& db, QSqlError& error) const override {
        const qint64 next = peekNumber(db);
        // Compared as 64-bit before narrowing to int, so a counter past the limit is refused
        // instead of wrapping round. Nothing is written here; until the caller's change records
        // the number, another call gives the same one.
        if (next <= ProposalRules::HighestNumber)
            return int(next);
        error = noNumberLeft(next - 1);
        return std::nullopt;
    }

    bool numberImport(QSqlDatabase& db, const QList<int>& wanted, const QSet<int>&,
                      QList<int>& numbers, QSqlError& error) const override {
        // A number the book has ever given (a deleted proposal's too), or that an earlier row
        // of this import took, goes to the next.
        numbers.clear();
        QSet<qint64> taken;
        // The threshold stays fixed while `next` moves on, so a row can still keep a number lower
        // than one kept before it. With 10 last given and rows asking 12, 5, 11, 12, the numbers
        // become 12, 13, 11, 14: 5 was given before, and the second 12 is already taken.
        const qint64 firstNeverGiven = peekNumber(db);
        qint64 next = firstNeverGiven;
        for (const int asked : wanted) {
            const bool free = asked >= firstNeverGiven && !taken.contains(asked);
            const qint64 number = free ? asked : next;
            // Covers both a number asked for in the file and one counted up. `numbers` is then
            // only partly filled, so it is of use only when the result is true.
            if (number > ProposalRules::HighestNumber) {
                error = QSqlError(QStringLiteral("the book has no number left to give below %1")
                                      .arg(ProposalRules::HighestNumber),
                                  QString(), QSqlError::StatementError);
                return false;
            }
            taken.insert(number);
            numbers << int(number);
            next = std::max(next, number + 1);
            while (taken.contains(next))
                ++next;
        }
        return true;
    }

    Failure failureOf(const QSqlError& error, bool readOnly) const override {
        // Damage gets its own advice only for a read-only use; otherwise it falls through to the
        // engine's own text below. `lost` stays false in both cases, as a local file has no
        // connection to lose.
        if (readOnly && SqliteBook::isDamage(error))
            return {QStringLiteral("start Larkspan to restore it from its copy in the Backup "
                                   "folder"),
                    false, RuntimeError::PathFileAccessError,
                    QStringLiteral("The proposal book is damaged")};
        return {error.text(),
                false,
                SqliteBook::isFullDisk(error)     ? RuntimeError::DiskFull
                : SqliteBook::isPermission(error) ? RuntimeError::PermissionDenied
                                                  : RuntimeError::PathFileAccessError,
                {}};
    }
};

// The office book: its numbers from the server's sequence, which estimators take at once
// without waiting for each other; every change told to the others' windows.
class ServerDialect : public BookDialect {
public:
    explicit ServerDialect(ServerBook::Connection& connection) : m_connection(connection) {}

    QString bookPrefix() const override { return {}; }

    // The server's value is returned as it comes, with no 1 added, unlike the SQLite count.
    qint64 peekNumber(QSqlDatabase& db) const override {
        QSqlQuery query(db);
        QSqlError error;
        if (!run(query, ServerBook::peekNumberStatement(), {}, error) || !query.next())
            return 0;
        return query.value(0).toLongLong();
    }

    std::optional<int> takeNumber(QSqlDatabase& db, QSqlError& error) const override {
        QSqlQuery query(db);
        // The lock comes first, so that taking a number cannot slip in between an import's reading
        // and raising of them. takeNumbersAhead() takes the same shared lock, while numberImport()
        // and raiseNumbers() use the other one.
        if (!run(query, ServerBook::numbersSharedLockStatement(), {}, error) ||
            !run(query, ServerBook::takeNumberStatement(), {}, error))
            return std::nullopt;
        if (!query.next()) {
            error = query.lastError();
            return std::nullopt;
        }
        return query.value(0).toInt();
    }

    bool numberImport(QSqlDatabase& db, const QList<int>& wanted, const QSet<int>& givenAhead,
                      QList<int>& numbers, QSqlError& error) const override {
        // The numbers that are free first; then the server's next numbers, above them all,
        // for the others. No number is taken while the import reads and raises them.
        numbers.clear();
        QSqlQuery query(db);
        if (!run(query, ServerBook::numbersLockStatement(), {}, error))
            return false;
        // Never a number the office has given before (but those it gave this computer ahead,
        // its own to keep), nor one a proposal or a row took already: which of them the book
        // holds, asked once for all.
        const qint64 firstNeverGiven = peekNumber(db);
        // A row asking for 0 fails the first test and so joins those that get a new number.
        const auto mayKeep = [&](int asked) {
            return asked > 0 && (asked >= firstNeverGiven || givenAhead.contains(asked));
        };
        QStringList asking;
        for (const int asked : wanted)
            if (mayKeep(asked))
                asking << QString::number(asked);
        QSet<int> taken;
        if (!asking.isEmpty()) {
            QSqlQuery inBook(db);
            // All the numbers go as one bound value in PostgreSQL's array form, such as {40,60},
            // so one query serves however many rows there are.
            if (!run(inBook, ServerBook::numbersInBookStatement(),
                     {QString(u'{' + asking.join(u',') + u'}')}, error))
                return false;
            while (inBook.next())
                taken.insert(inBook.value(0).toInt());
        }
        int highestKept = 0;
        int others = 0;
        // First pass: 0 marks a row still to be numbered. If 51 is the first never given, 40 was
        // given ahead and neither 40 nor 60 is in the book, rows asking 40, 60, 60, 7 become 40,
        // 60, 0, 0, with `highestKept` 60 and `others` 2.
        for (const int asked : wanted) {
            const bool free = mayKeep(asked) && !taken.contains(asked);
            numbers << (free ? asked : 0);
            if (free) {
                taken.insert(asked);
                highestKept = std::max(highestKept, asked);
            } else {
                ++others;
            }
        }
        // Must come before new numbers are taken: otherwise the server could hand out, now or to a
        // later proposal, a number that a row has just kept.
        QSqlQuery raise(db);
        if (!run(raise, ServerBook::raiseNumbersStatement(), {highestKept}, error))
            return false;
        if (others == 0)
            return true;
        // The server's next numbers for the others, in one statement.
        QSqlQuery next(db);
        if (!run(next, ServerBook::takeNumbersStatement(), {others}, error))
            return false;
        // Second pass: the zeros are filled in file order, so rows keep their places and `numbers`
        // stays parallel to `wanted`.
        for (int& number : numbers) {
            if (number != 0)
                continue;
            if (!next.next()) {
                error = QSqlError(QStringLiteral("the server gave fewer numbers than asked"),
                                  QString(), QSqlError::StatementError);
                return false;
            }
            number = next.value(0).toInt();
        }
        return true;
    }

    bool isShared() const override { return true; }

    bool takeNumbersAhead(QSqlDatabase& db, int count, QList<int>& taken,
                          QSqlError& error) const override {
        taken.clear();
        QSqlQuery numbers(db);
        if (!run(numbers, ServerBook::numbersSharedLockStatement(), {}, error) ||
            !run(numbers, ServerBook::takeNumbersStatement(), {count}, error))
            return false;
        while (numbers.next())
            taken << numbers.value(0).toInt();
        return true;
    }

    // The raise runs only if the lock was obtained, since && stops at the first failure and leaves
    // that failure in `error`.
    bool raiseNumbers(QSqlDatabase& db, int highest, QSqlError& error) const override {
        QSqlQuery raise(db);
        return run(raise, ServerBook::numbersLockStatement(), {}, error) &&
               run(raise, ServerBook::raiseNumbersStatement(), {highest}, error);
    }

    // The numbers are sent as one comma-joined text, such as "3,7,12". An empty list sends the
    // everythingChanged() marker instead of an empty text.
    bool announce(QSqlDatabase& db, const QList<int>& numbers, QSqlError& error) const override {
        QStringList said;
        for (int number : numbers)
            said << QString::number(number);
        QSqlQuery query(db);
        return run(query, ServerBook::announceChangeStatement(),
                   {numbers.isEmpty() ? ServerBook::everythingChanged() : said.join(u',')}, error);
    }

    Failure failureOf(const QSqlError& error, bool) const override {
        // Asked once and used three times: for the wording, for the flag and for the error number,
        // so that the three cannot disagree.
        const bool lost = ServerBook::isConnectionLost(error, m_connection.db());
        return {
            ServerBook::plainProblem(error, m_connection.address(), lost, m_connection.gaveUp()),
            lost,
            lost ? RuntimeError::DeviceIOError : RuntimeError::PathFileAccessError,
            {}};
    }

private:
    // Borrowed, not owned: the connection must outlive the dialect, which asks it for its state at
    // each failure.
    ServerBook::Connection& m_connection;
};

} // namespace

// This default and the two below serve a book with no other users. They succeed without touching
// the database, so a caller can use them on either dialect; the list is emptied so that no earlier
// numbers pass for reserved ones.
bool BookDialect::takeNumbersAhead(QSqlDatabase&, int, QList<int>& taken, QSqlError&) const {
    taken.clear();
    return true;
}

bool BookDialect::raiseNumbers(QSqlDatabase&, int, QSqlError&) const {
    return true;
}

bool BookDialect::announce(QSqlDatabase&, const QList<int>&, QSqlError&) const {
    return true;
}

std::unique_ptr<BookDialect> sqliteDialect() {
    return std::make_unique<SqliteDialect>();
}

std::unique_ptr<BookDialect> serverDialect(ServerBook::Connection& connection) {
    return std::make_unique<ServerDialect>(connection);
}
