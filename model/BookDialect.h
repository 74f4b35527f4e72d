#pragma once

#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <memory>
#include <optional>

namespace ServerBook {
class Connection;
}

// Where the proposal book's SQL differs between the two engines that keep it, this
// computer's SQLite file and the office's PostgreSQL server: how its numbers are given,
// what a change tells the book's other users, and what a failure means. ProposalBook writes
// the same tables through either and asks its dialect for these.
class BookDialect {
public:
    virtual ~BookDialect() = default;

    // How the book's own tables are named in a change: "main." in the file, beside the
    // copy attached to its connection; none on a server.
    virtual QString bookPrefix() const = 0;

    // The number the next new proposal gets, without taking it.
    virtual qint64 peekNumber(QSqlDatabase& db) const = 0;
    // A number of its own for a new proposal, inside the change's transaction; none, with
    // the failure in `error`.
    virtual std::optional<int> takeNumber(QSqlDatabase& db, QSqlError& error) const = 0;
    // For an import, in its transaction: for each row the number it asked for (0 for none),
    // the number it gets: its own where the book may keep it (one never given, or one of
    // `givenAhead`, the numbers the book gave this computer ahead), else the next. False,
    // with the failure in `error`.
    virtual bool numberImport(QSqlDatabase& db, const QList<int>& wanted,
                              const QSet<int>& givenAhead, QList<int>& numbers,
                              QSqlError& error) const = 0;

    // True where the book has other users, who are told of changes, may hold numbers given
    // ahead, and whose changes the book records: the office book.
    virtual bool isShared() const { return false; }
    // `count` numbers given ahead, never to be given to another user; false, with the
    // failure in `error`.
    virtual bool takeNumbersAhead(QSqlDatabase& db, int count, QList<int>& taken,
                                  QSqlError& error) const;
    // The numbers raised, so that the next one given is above `highest`.
    virtual bool raiseNumbers(QSqlDatabase& db, int highest, QSqlError& error) const;
    // Tells the book's other users, once the change commits, which proposals it changed
    // (`numbers`; empty: anything may have).
    virtual bool announce(QSqlDatabase& db, const QList<int>& numbers, QSqlError& error) const;

    // A failure said in plain words, and whether it means the book can no longer be
    // reached (its connection lost).
    struct Failure {
        QString problem;
        bool lost = false;
        int number = 0;  // the RuntimeError number
        QString instead; // what failed, where it is to be said otherwise than asked
    };
    virtual Failure failureOf(const QSqlError& error, bool readOnly) const = 0;
};

// The dialect of this computer's SQLite book.
std::unique_ptr<BookDialect> sqliteDialect();
// The dialect of the office book, over its connection.
std::unique_ptr<BookDialect> serverDialect(ServerBook::Connection& connection);
