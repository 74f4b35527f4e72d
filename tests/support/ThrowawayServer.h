#pragma once

#include "ServerBook.h"

#include <QString>
#include <QTemporaryDir>

// A PostgreSQL server of the test's own: initdb into a temporary folder, listening only on
// a Unix socket in that folder, stopped and gone with the object. Run as the postgres user
// when the tests run as root (as CI does). Without the server's programs there is no
// server, and skipReason() says why.
class ThrowawayServer {
public:
    // `durable`: the server writes through to the disk (fsync) as a real one does; the tests
    // leave it off, for speed.
    explicit ThrowawayServer(bool durable = false);
    ~ThrowawayServer();
    ThrowawayServer(const ThrowawayServer&) = delete;
    ThrowawayServer& operator=(const ThrowawayServer&) = delete;

    bool isRunning() const { return m_running; }
    // Why there is no server; empty when there is one.
    QString skipReason() const { return m_skipReason; }

    // The server's address for a database and a user (the superuser by default).
    ServerBook::ServerAddress address(const QString& database, const QString& user = {}) const;
    // Runs SQL as the superuser in `database` ("postgres" for the server's own); false, with
    // the reason in the test's log, when it fails.
    bool run(const QString& sql, const QString& database = QStringLiteral("postgres")) const;
    // A new, empty database of the given name.
    bool createDatabase(const QString& name) const;
    // A new database of a name of its own ("book1", "book2" ...) with the office book set up
    // in it (by its owner, the superuser), or empty; and its address. A failure to make it
    // ends the test run.
    enum class Book { SetUp, None };
    ServerBook::ServerAddress newDatabase(Book book = Book::SetUp);

    // Stops and starts the server again, keeping its databases.
    bool stop();
    bool start();

private:
    bool runTool(const QString& tool, const QStringList& arguments) const;

    QTemporaryDir m_folder;
    QString m_bin;
    QString m_superuser;
    bool m_asPostgres = false;
    bool m_durable = false;
    int m_databases = 0;
    bool m_running = false;
    QString m_skipReason;
};
