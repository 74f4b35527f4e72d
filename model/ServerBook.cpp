/*
 * Connects the book to a PostgreSQL server through Qt SQL and supplies the SQL text that the
 * server's side of the book uses. An address is parsed and checked by fromUri, a Connection turns
 * it into driver options, and open() looks for the socket it added so that an AnswerWatch thread
 * can cut it. Callers hold a Connection::Answering around a wait and call alive() as statements go
 * out; both move a deadline that the two threads share under one mutex. After a failure,
 * isConnectionLost and gaveUp give the flags by which plainProblem picks its words. The statement
 * functions run nothing: locks, numbers and notices take effect in the order in which the caller
 * executes them.
 */
#include "ServerBook.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSqlDriver>
#include <QUrl>
#include <QUrlQuery>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>

namespace ServerBook {

namespace {

// The book's numbers on the server: a sequence, so that estimators who keep a proposal at
// the same moment get numbers of their own without waiting for each other.
const char* const NumberSequence = "proposal_numbers";

} // namespace

std::optional<ServerAddress> ServerAddress::fromUri(const QString& uri, QString* problem) {
    auto refuse = [&](const QString& why) -> std::optional<ServerAddress> {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    const QString text = uri.trimmed();
    // Strict mode refuses a malformed address instead of mending it into another one. Empty text
    // gives an invalid QUrl and is refused here too.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() ||
        (url.scheme() != QLatin1String("postgresql") && url.scheme() != QLatin1String("postgres")))
        return refuse(QStringLiteral("\"%1\" is not the address of a PostgreSQL server. Write it "
                                     "as postgresql://user@host:port/database")
                          .arg(text));
    ServerAddress address;
    address.host = url.host();
    address.port = url.port(5432);
    // The path carries a leading slash: "/book" becomes "book". With no path at all the name stays
    // empty and is refused below.
    address.database = url.path().mid(1);
    address.user = url.userName();
    const QUrlQuery query(url);
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key == QLatin1String("host")) {
            address.host = value;
        } else if (key == QLatin1String("port")) {
            // A port that is no number becomes 0, which the range check at the end refuses.
            bool isNumber = false;
            address.port = value.toInt(&isNumber);
            if (!isNumber)
                address.port = 0;
        } else if (key == QLatin1String("sslmode")) {
            static const QStringList modes{"disable", "allow",     "prefer",
                                           "require", "verify-ca", "verify-full"};
            // The match is exact, so "Require" is refused although "require" is taken.
            if (!modes.contains(value))
                return refuse(QStringLiteral("\"%1\" is not an sslmode (disable, allow, prefer, "
                                             "require, verify-ca, verify-full)")
                                  .arg(value));
            address.sslMode = value;
        } else if (key == QLatin1String("sslrootcert")) {
            address.sslRootCert = value;
        } else {
            // Larkspan would drop it silently, and the server would be reached otherwise than
            // the address says (sslmode=require, say).
            return refuse(QStringLiteral("Larkspan does not take the setting \"%1\" in a "
                                         "server's address. Give it in the environment "
                                         "(PGSSLMODE and the like), which the driver reads")
                              .arg(key));
        }
    }
    // This sees the password before the host. One given as a query item has already been refused
    // in the loop, as a setting that is not taken.
    if (!url.password().isEmpty())
        return refuse(QStringLiteral("Larkspan keeps no passwords: leave the password out of the "
                                     "address and put it in ~/.pgpass (or PGPASSWORD)"));
    // This has to wait until the query is read, because the folder of a Unix socket arrives there
    // as host=.
    if (address.host.isEmpty())
        return refuse(QStringLiteral("The server's address has no host. Write it as "
                                     "postgresql://user@host:port/database"));
    // The database has to be a single path segment: "/book/old" leaves "book/old", which is
    // refused.
    if (address.database.isEmpty() || address.database.contains(u'/'))
        return refuse(QStringLiteral("The server's address names no database. Write it as "
                                     "postgresql://user@host:port/database"));
    if (address.port < 1 || address.port > 65535)
        return refuse(QStringLiteral("The port of the server's address is not a port number."));
    return address;
}

QString ServerAddress::uri() const {
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setUserName(user);
    url.setPath(u'/' + database);
    QUrlQuery tls;
    if (!sslMode.isEmpty())
        tls.addQueryItem(QStringLiteral("sslmode"), sslMode);
    if (!sslRootCert.isEmpty())
        tls.addQueryItem(QStringLiteral("sslrootcert"), sslRootCert);
    if (host.startsWith(u'/')) {
        // A socket folder is no host name: it and a port go in the query.
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("host"), host);
        if (port != 5432)
            query.addQueryItem(QStringLiteral("port"), QString::number(port));
        for (const auto& [key, value] : tls.queryItems())
            query.addQueryItem(key, value);
        url.setQuery(query);
        // An empty host keeps the "//" that tells a URI's parts apart.
        QString text = url.toString();
        if (!text.startsWith(QLatin1String("postgresql://")))
            text.replace(0, QStringLiteral("postgresql:").size(), QStringLiteral("postgresql://"));
        return text;
    }
    url.setHost(host);
    if (port != 5432)
        url.setPort(port);
    if (!tls.isEmpty())
        url.setQuery(tls);
    return url.toString();
}

QString changeChannel() {
    return QStringLiteral("larkspan_book");
}

namespace {
// This stands 5 seconds above the 15 of StatementTimeoutSeconds. Below 15, a connection could be
// cut while its statement is still within the server's own limit.
std::atomic<int> answerLimit{20};
} // namespace

int answerSeconds() {
    return answerLimit.load();
}

// Takes effect when a deadline is next set; a wait already running keeps the one it has.
void setAnswerSeconds(int seconds) {
    answerLimit.store(seconds);
}

// A thread of the connection's own that cuts its socket when the book has waited on the
// server for answerSeconds() with no sign of life. Cutting (shutdown, not close: the
// descriptor stays libpq's) ends libpq's wait at once with a lost connection.
class AnswerWatch {
public:
    explicit AnswerWatch(int socket) : m_socket(socket), m_thread([this] { run(); }) {}
    ~AnswerWatch() {
        {
            // The flag changes under the mutex, so that run() cannot miss it between testing
            // m_stop and going to sleep. The lock is let go before join(), since the thread needs
            // it to wake and leave.
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        // After the join the thread can no longer touch the descriptor, so the connection may then
        // be closed.
        m_thread.join();
    }
    AnswerWatch(const AnswerWatch&) = delete;
    AnswerWatch& operator=(const AnswerWatch&) = delete;

    void begin() {
        {
            const std::lock_guard lock(m_mutex);
            // Only the outermost wait sets the deadline. A nested begin(), from depth 1 to 2,
            // leaves it alone, so nesting does not lengthen the wait.
            if (m_depth++ == 0)
                m_deadline = Clock::now() + std::chrono::seconds(answerSeconds());
        }
        // At depth 0 the thread sleeps with no time limit, so it has to be woken to take up the
        // new deadline.
        m_wake.notify_one();
    }
    // Pairs with one begin(). The thread needs no wake: at the old deadline it finds depth 0 and
    // goes to sleep without a limit.
    void end() {
        const std::lock_guard lock(m_mutex);
        --m_depth;
    }
    // Counts from now again, and does nothing outside a wait. The thread is not woken: with a
    // limit of 20, a wait begun at second 0 and renewed at second 12 has the thread wake at 20,
    // find the deadline at 32 and sleep on.
    void alive() {
        const std::lock_guard lock(m_mutex);
        if (m_depth > 0)
            m_deadline = Clock::now() + std::chrono::seconds(answerSeconds());
    }
    bool gaveUp() const { return m_gaveUp.load(); }

private:
    using Clock = std::chrono::steady_clock;

    // Holds the mutex except while it sleeps, and tests everything anew after each wake, so a
    // spurious wake or a moved deadline does no harm.
    void run() {
        std::unique_lock lock(m_mutex);
        while (!m_stop) {
            // Once the connection has been cut there is nothing left but to wait for m_stop, so
            // the socket is shut down at most once.
            if (m_depth == 0 || m_gaveUp) {
                m_wake.wait(lock);
                continue;
            }
            if (Clock::now() < m_deadline) {
                m_wake.wait_until(lock, m_deadline);
                continue;
            }
            // Set before the shutdown, so that the caller whose wait ends through it already finds
            // gaveUp() true.
            m_gaveUp = true;
            ::shutdown(m_socket, SHUT_RDWR);
        }
    }

    const int m_socket;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    int m_depth = 0;
    Clock::time_point m_deadline;
    bool m_stop = false;
    // Atomic because gaveUp() reads it from the caller's thread without taking the mutex.
    std::atomic<bool> m_gaveUp{false};
    std::thread m_thread; // last: it starts once the rest is there
};

// A null connection, or one without a watch, makes this a no-op. Call open() before making one: a
// watch that appeared in between would get an end() without its begin().
Connection::Answering::Answering(Connection* connection) : m_connection(connection) {
    if (m_connection && m_connection->m_watch)
        m_connection->m_watch->begin();
}

// Reaches through the pointer again, so the connection must outlive this object.
Connection::Answering::~Answering() {
    if (m_connection && m_connection->m_watch)
        m_connection->m_watch->end();
}

void Connection::alive() {
    if (m_watch)
        m_watch->alive();
}

// Without a watch this is false, however long the server has been silent.
bool Connection::gaveUp() const {
    return m_watch && m_watch->gaveUp();
}

namespace {
// The process's open sockets, by descriptor.
QSet<int> openSockets() {
    QSet<int> sockets;
    // QDir::System is needed here: sockets are neither files nor folders, and the listing would
    // leave them out.
    const QStringList descriptors =
        QDir(QStringLiteral("/proc/self/fd"))
            .entryList(QDir::NoDotAndDotDot | QDir::System | QDir::Files | QDir::Dirs);
    for (const QString& name : descriptors) {
        bool isNumber = false;
        const int descriptor = name.toInt(&isNumber);
        struct stat status {};
        // The listing may name a descriptor that is closed by now, such as the one used to read
        // the folder; fstat fails on it and it is passed over.
        if (isNumber && ::fstat(descriptor, &status) == 0 && S_ISSOCK(status.st_mode))
            sockets.insert(descriptor);
    }
    return sockets;
}
} // namespace

// The snapshot must be taken before the driver connects, since the socket is found by comparing
// the two. The watch does not cover the opening itself; connect_timeout bounds that.
bool Connection::open() {
    // The connection's socket is the one that opening it adds: libpq's own call that names
    // it is not at hand (linking libpq would load it, and TLS and Kerberos with it, at every
    // start). Only where it is plainly one is the socket watched.
    const QSet<int> before = openSockets();
    if (!m_db.open())
        return false;
    const QSet<int> added = openSockets() - before;
    // With {5} before and {5, 9} after, 9 is watched. If another part of the program opened a
    // socket meanwhile, giving {5, 9, 11}, none is, since cutting the wrong one would break a
    // stranger's connection.
    if (added.size() == 1)
        m_watch = std::make_unique<AnswerWatch>(*added.begin());
    return true;
}

// Prepares the connection without contacting the server. With the default timeout the options hold
// connect_timeout=5, statement_timeout=15s and lock_timeout=5s.
Connection::Connection(const ServerAddress& address, int timeoutSeconds) : m_address(address) {
    static int counter = 0;
    // Qt keeps connections by name, and adding one under a name in use would replace the other, so
    // the counter gives each object its own.
    m_name = QStringLiteral("larkspan-server-%1").arg(++counter);
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
    m_db.setHostName(address.host);
    m_db.setPort(address.port);
    m_db.setDatabaseName(address.database);
    m_db.setUserName(address.user);
    // The server's notices ("already exists, skipping") are no news for the user. A
    // statement or a lock that takes too long is ended by the server, and TCP's keepalives
    // find a server that went away unsaid.
    QString options = QStringLiteral("connect_timeout=%1;application_name=Larkspan;"
                                     "keepalives=1;keepalives_idle=10;keepalives_interval=3;"
                                     "keepalives_count=3;"
                                     "options='-c client_min_messages=warning "
                                     "-c statement_timeout=%2s -c lock_timeout=%3s'")
                          .arg(timeoutSeconds)
                          .arg(StatementTimeoutSeconds)
                          .arg(LockTimeoutSeconds);
    if (!address.sslMode.isEmpty())
        options += QStringLiteral(";sslmode=") + address.sslMode;
    if (!address.sslRootCert.isEmpty())
        options += QStringLiteral(";sslrootcert=") + address.sslRootCert;
    // Qt applies the options when the connection opens, so they have to be complete before open().
    m_db.setConnectOptions(options);
}

Connection::~Connection() {
    // The watch goes first: after the close the system may give the same descriptor number to
    // something else, which the thread could then shut down.
    m_watch.reset();
    m_db.close();
    // Qt wants no QSqlDatabase object left that refers to a connection when it is removed, so the
    // member is emptied first.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

bool driverAvailable() {
    return QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"));
}

// The first match wins, so the order of the tests decides the wording. A text that matches none
// comes back as it was said, or within the sentence for a lost connection when `lost` is set.
QString plainProblem(const QSqlError& error, const ServerAddress& address, bool lost, bool gaveUp) {
    // Tested before the texts, because the cut leaves only an ordinary lost connection in the
    // error and its cause would go untold.
    if (gaveUp)
        return QStringLiteral("the server gave no answer at all for %1 seconds, so Larkspan gave "
                              "up the connection. The server may be stopped or overloaded: "
                              "check that it is running, then try again")
            .arg(answerSeconds());
    // The server's own text is preferred to Qt's composed one. simplified() turns line breaks into
    // single spaces, so the phrases below are found across them.
    const QString said =
        (error.databaseText().isEmpty() ? error.text() : error.databaseText()).simplified();
    const QString user =
        address.user.isEmpty() ? QStringLiteral("(your own user name)") : address.user;
    if (said.contains(QLatin1String("password authentication failed")))
        return QStringLiteral("the server refused the password of user %1. Larkspan keeps no "
                              "passwords: put the right one in ~/.pgpass (or PGPASSWORD), or "
                              "ask the server's administrator")
            .arg(user);
    if (said.contains(QLatin1String("no password supplied"))) {
        // libpq passes over a password file that others may read, saying so only on its
        // own standard error.
        const QString passFile = qEnvironmentVariableIsSet("PGPASSFILE")
                                     ? qEnvironmentVariable("PGPASSFILE")
                                     : QDir::homePath() + QStringLiteral("/.pgpass");
        const QFileInfo file(passFile);
        // A file with mode 0644 is named here with the remedy; one with 0600, or none at all,
        // falls through to the answer that no password was found.
        if (file.isFile() &&
            (file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                   QFileDevice::WriteGroup | QFileDevice::WriteOther)))
            return QStringLiteral("the server asks for the password of user %1, and the password "
                                  "file %2 was passed over because other users may read it. "
                                  "Make it yours alone with\n  chmod 600 \"%2\"")
                .arg(user, passFile);
        return QStringLiteral("the server asks for the password of user %1, and none was found. "
                              "Larkspan keeps no passwords: put it in ~/.pgpass (or PGPASSWORD)")
            .arg(user);
    }
    // Both phrases are needed: a missing table also "does not exist", but its message speaks of a
    // relation.
    if (said.contains(QLatin1String("database \"")) &&
        said.contains(QLatin1String("does not exist")))
        return QStringLiteral("the server has no database named %1. Ask the server's "
                              "administrator to create it (createdb), or correct the name")
            .arg(address.database);
    if (said.contains(QLatin1String("role \"")) && said.contains(QLatin1String("does not exist")))
        return QStringLiteral("the server has no user named %1. Ask the server's administrator "
                              "to create it (createuser), or correct the name")
            .arg(user);
    // The word "lock" tells the two timeouts apart: "due to lock timeout" reports 5 seconds, "due
    // to statement timeout" reports 15.
    if (said.contains(QLatin1String("canceling statement due to statement timeout")) ||
        said.contains(QLatin1String("canceling statement due to lock timeout")))
        return QStringLiteral("the server did not answer within %1 seconds (%2): it is busy, or "
                              "another estimator's work holds the book. Try again in a moment")
            .arg(said.contains(QLatin1String("lock")) ? LockTimeoutSeconds
                                                      : StatementTimeoutSeconds)
            .arg(said);
    // The texts go in through a single arg() call, so a "%1" inside one of them is not taken for a
    // placeholder.
    if (said.contains(QLatin1String("permission denied")))
        return QStringLiteral("user %1 may not use the book's tables in %2 (%3). Ask the "
                              "server's administrator to grant them")
            .arg(user, address.database, said);
    // Stands before the test of `lost`, so that a server that cannot be reached also brings the
    // advice on host and port.
    if (said.contains(QLatin1String("could not connect")) ||
        said.contains(QLatin1String("Connection refused")) ||
        said.contains(QLatin1String("No such file or directory")) ||
        said.contains(QLatin1String("could not translate host name")) ||
        said.contains(QLatin1String("timeout expired")) ||
        said.contains(QLatin1String("server closed the connection")) ||
        said.contains(QLatin1String("no connection to the server")) ||
        said.contains(QLatin1String("terminating connection")))
        return QStringLiteral("the server does not answer (%1). Check that it is running and "
                              "that this computer can reach it, and check its host and port")
            .arg(said);
    // Catches a loss whose text none of the tests above knows, or that came with no text at all;
    // the brackets are then left out.
    if (lost)
        return QStringLiteral("the connection to the server was lost%1. Check that the server is "
                              "running and that this computer can reach it")
            .arg(said.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(said));
    return said.isEmpty() ? QStringLiteral("the server gave no reason") : said;
}

// Asks the connection's state first, then the SQLSTATE code, and the wording last.
bool isConnectionLost(const QSqlError& error, const QSqlDatabase& db) {
    if (!db.isOpen() || error.type() == QSqlError::ConnectionError)
        return true;
    const QString code = error.nativeErrorCode();
    // Class 08 is a connection exception; 57P01-57P03, a server that shuts down or starts.
    if (code.startsWith(QLatin1String("08")) || code.startsWith(QLatin1String("57P0")))
        return true;
    const QString said = error.text();
    // The text counts only where there is no code. An error with a code was answered by the
    // server, whatever words it contains.
    return code.isEmpty() && (said.contains(QLatin1String("server closed the connection")) ||
                              said.contains(QLatin1String("no connection to the server")) ||
                              said.contains(QLatin1String("terminating connection")) ||
                              said.contains(QLatin1String("could not send data")) ||
                              said.contains(QLatin1String("could not receive data")));
}

// "AS integer" keeps the sequence within the type of the number columns; at its end nextval fails
// instead of starting over. There is no IF NOT EXISTS, so a second run fails.
QStringList setUpStatements() {
    return {QStringLiteral("CREATE SEQUENCE %1 AS integer START 1").arg(NumberSequence)};
}

// Run these in order, once the proposals table exists, since the trigger is placed on it.
// Replacing proposal 12 in one transaction first writes 'deleted', which the insert then turns
// into 'changed', leaving one row. An update that touches the status and other columns together is
// recorded as 'status' alone.
QStringList changeRecordStatements() {
    // The function runs with its owner's rights, which changes current_user but not session_user;
    // that is why the login column takes its default from session_user.
    return {
        QStringLiteral("CREATE TABLE proposal_changes (id bigserial PRIMARY KEY, number integer "
                       "NOT NULL, changed_at timestamptz NOT NULL DEFAULT now(), login text NOT "
                       "NULL DEFAULT session_user, tx bigint NOT NULL DEFAULT txid_current(), "
                       "what text NOT NULL, status text, was_status text)"),
        QStringLiteral("CREATE INDEX proposal_changes_number ON proposal_changes (number, id)"),
        // A proposal replaced is deleted and kept again in one transaction: one change. A
        // new revision alone is money received or an event, which have their own records.
        QStringLiteral(
            "CREATE FUNCTION larkspan_proposal_changed() RETURNS trigger LANGUAGE plpgsql "
            "SECURITY DEFINER SET search_path = public, pg_temp AS $$\n"
            "BEGIN\n"
            "  IF TG_OP = 'DELETE' THEN\n"
            "    INSERT INTO proposal_changes (number, what) VALUES (OLD.number, 'deleted');\n"
            "    RETURN OLD;\n"
            "  ELSIF TG_OP = 'INSERT' THEN\n"
            "    UPDATE proposal_changes SET what = 'changed' WHERE number = NEW.number\n"
            "      AND tx = txid_current() AND what = 'deleted';\n"
            "    IF NOT FOUND THEN\n"
            "      INSERT INTO proposal_changes (number, what) VALUES (NEW.number, 'kept');\n"
            "    END IF;\n"
            "  ELSIF NEW.status IS DISTINCT FROM OLD.status\n"
            "     OR NEW.status_on IS DISTINCT FROM OLD.status_on THEN\n"
            "    INSERT INTO proposal_changes (number, what, status, was_status)\n"
            "      VALUES (NEW.number, 'status', NEW.status, OLD.status);\n"
            "  ELSIF to_jsonb(NEW) - 'revision' IS DISTINCT FROM to_jsonb(OLD) - 'revision' "
            "THEN\n"
            "    INSERT INTO proposal_changes (number, what) VALUES (NEW.number, 'changed');\n"
            "  END IF;\n"
            "  RETURN NEW;\n"
            "END $$"),
        QStringLiteral("REVOKE ALL ON FUNCTION larkspan_proposal_changed() FROM PUBLIC"),
        QStringLiteral("CREATE TRIGGER proposals_changed AFTER INSERT OR UPDATE OR DELETE ON "
                       "proposals FOR EACH ROW EXECUTE FUNCTION larkspan_proposal_changed()"),
    };
}

// to_regclass gives null for a missing table where a plain query would fail, and a failed
// statement would spoil the transaction it runs in.
QString hasChangeRecordStatement() {
    return QStringLiteral("SELECT to_regclass('proposal_changes') IS NOT NULL");
}

// Ordered by id rather than time, because now() is the transaction's start and rows of one
// transaction share it.
QString changesOfStatement() {
    return QStringLiteral("SELECT changed_at, login, what, status, was_status FROM "
                          "proposal_changes WHERE number = ? ORDER BY id");
}

// The lock lasts until the transaction commits or rolls back. Sent outside of one, it would be
// released as soon as the statement ends.
QString schemaLockStatement() {
    // Any number of the program's own, the same for every estimator.
    return QStringLiteral("SELECT pg_advisory_xact_lock(7726381)");
}

// Uses a key of its own, so holding it does not block those who wait for the schema lock.
QString numbersLockStatement() {
    return QStringLiteral("SELECT pg_advisory_xact_lock(7726382)");
}

// The same key in shared mode: many holders pass together, but they and the holder of
// numbersLockStatement() shut each other out.
QString numbersSharedLockStatement() {
    return QStringLiteral("SELECT pg_advisory_xact_lock_shared(7726382)");
}

QString hasBookStatement() {
    return QStringLiteral("SELECT to_regclass('book_schema') IS NOT NULL");
}

// A fresh sequence has last_value 1 and is_called false, so this gives 1; after the first nextval
// the flag is true and it gives 2. It reserves nothing, so another estimator may take that number
// first.
QString peekNumberStatement() {
    return QStringLiteral("SELECT CASE WHEN is_called THEN last_value + 1 ELSE last_value END "
                          "FROM %1")
        .arg(NumberSequence);
}

// nextval is not undone by a rollback, so an abandoned transaction leaves a gap in the numbers.
QString takeNumberStatement() {
    return QStringLiteral("SELECT nextval('%1')").arg(NumberSequence);
}

// Binding 3 gives three rows and binding 0 gives none. The numbers need not be consecutive, since
// other connections may draw in between.
QString takeNumbersStatement() {
    return QStringLiteral("SELECT nextval('%1') FROM generate_series(1, ?::integer)")
        .arg(NumberSequence);
}

QString numbersInBookStatement() {
    return QStringLiteral("SELECT number FROM proposals WHERE number = ANY(?::integer[])");
}

// With 41 next, binding 57 sets 58, while binding 12 compares 41 with 13 and keeps 41, so the
// numbers never go back. The final false makes the next nextval return the set value itself. Like
// nextval, setval outlives a rollback.
QString raiseNumbersStatement() {
    return QStringLiteral("SELECT setval('%1', greatest((SELECT CASE WHEN is_called THEN "
                          "last_value + 1 ELSE last_value END FROM %1), ?::integer + 1), false)")
        .arg(NumberSequence);
}

// pg_notify is used because the NOTIFY command cannot take a bound value. PostgreSQL refuses a
// payload of 8000 bytes or more, which limits how many numbers can be listed.
QString announceChangeStatement() {
    return QStringLiteral("SELECT pg_notify('%1', ?)").arg(changeChannel());
}

QString everythingChanged() {
    return QStringLiteral("*");
}

// "3,7" gives 3 and 7, while "*", an empty notice or "3,x" gives an empty list. One unreadable
// part discards the rest, because a partial list would hide that something else changed.
QList<int> changedNumbers(const QString& notice) {
    QList<int> numbers;
    for (QStringView part : QStringView(notice).split(u',')) {
        bool isNumber = false;
        const int number = part.toInt(&isNumber);
        if (!isNumber || number < 1)
            return {};
        numbers << number;
    }
    return numbers;
}

} // namespace ServerBook
