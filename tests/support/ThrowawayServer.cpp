/*
 * Makes a PostgreSQL cluster in a folder of its own, starts it and hands out addresses of
 * databases in it. The constructor goes through the whole chain: find the programs, check the
 * driver, pick the account, run initdb, write the access rules, start, create the estimator role.
 * A missing prerequisite sets m_skipReason and ends the chain, while a failing initdb or start
 * only warns. Server programs run through runTool and SQL through run, which opens a connection
 * for each call; the destructor stops the server.
 */
#include "ThrowawayServer.h"

#include "ProposalBook.h"
#include "RuntimeError.h"

#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtDebug>
#include <pwd.h>
#include <unistd.h>

namespace {

// The server's programs: on Debian in /usr/lib/postgresql/VERSION/bin, the newest first.
QString serverPrograms() {
    const QDir versions(QStringLiteral("/usr/lib/postgresql"));
    QStringList found = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Compared as numbers, because as text "9" would rank above "15".
    std::sort(found.begin(), found.end(),
              [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
    for (const QString& version : found) {
        const QString bin = versions.filePath(version + QStringLiteral("/bin"));
        // Both programs are needed, so a version that has just one of them, or neither, is passed
        // over for the next older one.
        if (QFileInfo(bin + QStringLiteral("/initdb")).isExecutable() &&
            QFileInfo(bin + QStringLiteral("/pg_ctl")).isExecutable())
            return bin;
    }
    return {};
}

} // namespace

ThrowawayServer::ThrowawayServer(bool durable) : m_durable(durable) {
    m_bin = serverPrograms();
    if (m_bin.isEmpty()) {
        m_skipReason = QStringLiteral("no PostgreSQL server programs (initdb, pg_ctl) in "
                                      "/usr/lib/postgresql: install the package postgresql");
        return;
    }
    if (!ServerBook::driverAvailable()) {
        m_skipReason = QStringLiteral("Qt's PostgreSQL driver is not installed: install the "
                                      "package libqt6sql6-psql");
        return;
    }
    // The server refuses to run as root: then it runs as postgres, in a folder of its own.
    if (::geteuid() == 0) {
        const passwd* postgres = ::getpwnam("postgres");
        if (!postgres) {
            m_skipReason = QStringLiteral("the tests run as root and there is no user postgres "
                                          "to run the server as");
            return;
        }
        // From here on runTool starts each program through runuser as postgres.
        m_asPostgres = true;
        // The folder changes owner before initdb runs, since initdb creates the data folder inside
        // it as postgres.
        if (::chown(QFile::encodeName(m_folder.path()).constData(), postgres->pw_uid,
                    postgres->pw_gid) != 0) {
            m_skipReason = QStringLiteral("the server's folder cannot be given to postgres");
            return;
        }
        // In both branches the database superuser is named after the account that runs the server.
        // address() falls back on this name when no user is given.
        m_superuser = QStringLiteral("postgres");
    } else {
        m_superuser = QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name);
    }
    const QString data = m_folder.filePath(QStringLiteral("data"));
    // The encoding and locale are given outright, so sorting and text handling don't depend on the
    // machine's settings. With --no-sync initdb doesn't wait for its files to reach the disk.
    if (!runTool(QStringLiteral("initdb"),
                 {QStringLiteral("-D"), data, QStringLiteral("-U"), m_superuser,
                  QStringLiteral("--auth-local=trust"), QStringLiteral("--no-sync"),
                  QStringLiteral("-E"), QStringLiteral("UTF8"),
                  QStringLiteral("--locale=C.UTF-8")})) {
        qWarning("initdb failed");
        return;
    }
    // The estimator's user, with a password, for the tests of passwords.
    QFile hba(data + QStringLiteral("/pg_hba.conf"));
    // The server uses the first rule that matches, so estimator's line has to stand above the
    // general one, or that user would get in without a password. Truncating drops the rules initdb
    // wrote, and writing before the start means no reload is needed.
    if (hba.open(QIODevice::WriteOnly | QIODevice::Truncate))
        hba.write("local all estimator scram-sha-256\nlocal all all trust\n");
    hba.close();
    m_running = start();
    if (!m_running)
        return;
    // Needs the running server, and connects as the superuser under the trust rule. The role's
    // name must match the one in pg_hba.conf.
    run(QStringLiteral("CREATE ROLE estimator LOGIN PASSWORD 'secret'"));
}

ThrowawayServer::~ThrowawayServer() {
    stop();
}

bool ThrowawayServer::runTool(const QString& tool, const QStringList& arguments) const {
    QProcess process;
    // Error output is merged in, so the warning below shows what the tool printed on either
    // channel.
    process.setProcessChannelMode(QProcess::MergedChannels);
    const QString program = m_bin + u'/' + tool;
    // The "--" ends runuser's own options; without it, options such as -D could be taken as meant
    // for runuser.
    if (m_asPostgres)
        process.start(QStringLiteral("runuser"),
                      QStringList{QStringLiteral("-u"), QStringLiteral("postgres"),
                                  QStringLiteral("--"), program} +
                          arguments);
    else
        process.start(program, arguments);
    // A false waitForFinished covers both a program that never started and one that took over 60
    // seconds.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qWarning().noquote() << tool << "failed:" << process.readAll();
        return false;
    }
    return true;
}

// Uses the data folder that initdb made, so after stop() it can be called again and finds the same
// databases.
bool ThrowawayServer::start() {
    const QString data = m_folder.filePath(QStringLiteral("data"));
    // The text after -o goes to the server itself: -k puts its socket in m_folder and the empty
    // listen_addresses turns TCP off. The port then only names the socket file, so servers in
    // different folders can share 5432. -F, given unless m_durable is set, turns fsync off. With
    // -w, pg_ctl waits until the server is ready, so run() can connect straight after.
    m_running = runTool(QStringLiteral("pg_ctl"),
                        {QStringLiteral("-D"), data, QStringLiteral("-l"),
                         m_folder.filePath(QStringLiteral("log")), QStringLiteral("-o"),
                         QStringLiteral("-k %1 -c listen_addresses= %2 -p 5432")
                             .arg(m_folder.path(), m_durable ? QString() : QStringLiteral("-F")),
                         QStringLiteral("-w"), QStringLiteral("start")});
    return m_running;
}

bool ThrowawayServer::stop() {
    // Stopping a stopped server counts as success, so the destructor can follow an explicit
    // stop().
    if (!m_running)
        return true;
    // If pg_ctl fails, m_running stays true and a later stop() tries again. The fast mode
    // disconnects clients instead of waiting for them to leave.
    m_running = !runTool(QStringLiteral("pg_ctl"),
                         {QStringLiteral("-D"), m_folder.filePath(QStringLiteral("data")),
                          QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("-w"),
                          QStringLiteral("stop")});
    return !m_running;
}

ServerBook::ServerAddress ThrowawayServer::address(const QString& database,
                                                   const QString& user) const {
    ServerBook::ServerAddress address;
    // A host that starts with a slash is taken by the PostgreSQL client library as the folder of
    // the socket, so this must be the folder start() passes with -k, and the port must match as
    // well.
    address.host = m_folder.path();
    address.port = 5432;
    address.database = database;
    address.user = user.isEmpty() ? m_superuser : user;
    return address;
}

bool ThrowawayServer::run(const QString& sql, const QString& database) const {
    bool done = false;
    {
        // The query is declared after the connection and so is destroyed before it; done lives
        // outside the block to carry the result past both.
        ServerBook::Connection connection(address(database));
        if (!connection.db().open()) {
            qWarning().noquote() << "cannot connect:" << connection.db().lastError().text();
            return false;
        }
        QSqlQuery query(connection.db());
        done = query.exec(sql);
        if (!done)
            qWarning().noquote() << sql << "failed:" << query.lastError().text();
    }
    return done;
}

bool ThrowawayServer::createDatabase(const QString& name) const {
    // The double quotes keep the name's case: "Book1" stays Book1, where PostgreSQL would fold an
    // unquoted name to book1.
    return run(QStringLiteral("CREATE DATABASE \"%1\"").arg(name));
}

ServerBook::ServerAddress ThrowawayServer::newDatabase(Book book) {
    // The counter goes up before it is used, so each call on this object gets a name of its own.
    const QString name = QStringLiteral("book%1").arg(++m_databases);
    if (!createDatabase(name))
        qFatal("the test's database cannot be made");
    if (book == Book::SetUp) {
        try {
            // Lives just for this block: the constructor does the setting up, and the caller gets
            // the address to open the book anew.
            ProposalBook setUp(address(name), ProposalBook::Access::SetUp);
        } catch (const RuntimeError& failure) {
            qFatal("the office book cannot be set up in the test's database: %s",
                   qPrintable(failure.description()));
        }
    }
    return address(name);
}
