#include "ProposalBook.h"

#include "AppInfo.h"
#include "Desktop.h"
#include "FileReplacement.h"
#include "FileSystem.h"
#include "RuntimeError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <unistd.h>
#include <utility>

namespace {

// SQLite's primary result codes that the book tells apart.
constexpr int SqlitePerm = 3;
constexpr int SqliteReadOnly = 8;
constexpr int SqliteCorrupt = 11;
constexpr int SqliteFull = 13;
constexpr int SqliteCantOpen = 14;
constexpr int SqliteNotADatabase = 26;

const char* const DateFormat = "yyyy-MM-dd";

const QString CreateProposals = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS proposals ("
    " number INTEGER PRIMARY KEY AUTOINCREMENT,"
    " date TEXT,"
    " status TEXT NOT NULL CHECK (status IN ('not printed', 'printed', 'print failed')),"
    " business_name TEXT, business_address1 TEXT, business_address2 TEXT, business_city TEXT,"
    " business_state TEXT, business_zip TEXT, business_phone TEXT, business_fax TEXT,"
    " customer_name TEXT, customer_street TEXT, customer_city TEXT, customer_state TEXT,"
    " customer_zip TEXT, customer_telephone TEXT,"
    " body TEXT, price TEXT, validity_days TEXT,"
    " plan TEXT NOT NULL CHECK (plan IN ('down and final', 'in full', 'schedule')))");
const QString CreatePayments =
    QStringLiteral("CREATE TABLE IF NOT EXISTS payments ("
                   " number INTEGER NOT NULL, slot INTEGER NOT NULL, date TEXT, amount TEXT,"
                   " PRIMARY KEY (number, slot))");
const QString ProposalColumns = QStringLiteral(
    "number, date, status, business_name, business_address1, business_address2, business_city,"
    " business_state, business_zip, business_phone, business_fax, customer_name, customer_street,"
    " customer_city, customer_state, customer_zip, customer_telephone, body, price,"
    " validity_days, plan");

int primaryCode(const QSqlError& error) {
    return error.nativeErrorCode().toInt() & 0xFF;
}

// The customer's six fields from six columns of a row, starting at `first`.
CustomerBlock customerFrom(const QSqlQuery& row, int first) {
    return {row.value(first).toString(),     row.value(first + 1).toString(),
            row.value(first + 2).toString(), row.value(first + 3).toString(),
            row.value(first + 4).toString(), row.value(first + 5).toString()};
}

// The book's generation, raised by every change; -1 when it cannot be read.
int generationOf(QSqlDatabase& db) {
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
        return -1;
    return query.value(0).toInt();
}

bool run(QSqlQuery& query, QSqlError& error) {
    if (query.exec())
        return true;
    error = query.lastError();
    return false;
}

bool setGeneration(QSqlDatabase& db, int generation, QSqlError& error) {
    QSqlQuery query(db);
    // A number of our own: the pragma takes no bound value.
    query.prepare(QStringLiteral("PRAGMA user_version = %1").arg(generation));
    return run(query, error);
}

// Writes the proposal under `number`, replacing what that number held; number 0 takes the
// next number. The number written, or 0 on failure.
int writeProposal(QSqlDatabase& db, const Proposal& proposal, int number, QSqlError& error) {
    QSqlQuery query(db);
    if (number != 0) {
        for (const QString& table : {QStringLiteral("payments"), QStringLiteral("proposals")}) {
            query.prepare(QStringLiteral("DELETE FROM %1 WHERE number = ?").arg(table));
            query.addBindValue(number);
            if (!run(query, error))
                return 0;
        }
    }
    query.prepare(
        QStringLiteral(
            "INSERT INTO proposals (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "?, ?, ?, ?, ?)")
            .arg(ProposalColumns));
    query.addBindValue(number != 0 ? QVariant(number) : QVariant());
    query.addBindValue(proposal.date.toString(QLatin1String(DateFormat)));
    query.addBindValue(statusName(proposal.status));
    const BusinessBlock& business = proposal.business;
    for (const QString& field : {business.name, business.address1, business.address2, business.city,
                                 business.state, business.zip, business.phone, business.fax})
        query.addBindValue(field);
    const CustomerBlock& customer = proposal.customer;
    for (const QString& field : {customer.name, customer.street, customer.city, customer.state,
                                 customer.zip, customer.telephone})
        query.addBindValue(field);
    query.addBindValue(proposal.body);
    query.addBindValue(proposal.price);
    query.addBindValue(proposal.validityDays);
    query.addBindValue(planName(proposal.plan));
    if (!run(query, error))
        return 0;
    const int written = query.lastInsertId().toInt();

    QSqlQuery payment(db);
    payment.prepare(
        QStringLiteral("INSERT INTO payments (number, slot, date, amount) VALUES (?, ?, ?, ?)"));
    for (int slot = 0; slot < proposal.payments.size(); ++slot) {
        payment.addBindValue(written);
        payment.addBindValue(slot);
        payment.addBindValue(proposal.payments[slot].date);
        payment.addBindValue(proposal.payments[slot].amount);
        if (!run(payment, error))
            return 0;
    }
    return written;
}

} // namespace

// A connection of its own to one file, closed and removed when it goes.
class BookConnection {
public:
    BookConnection(const QString& path, bool readOnly) {
        static int counter = 0;
        m_name = QStringLiteral("larkspan-book-%1").arg(++counter);
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        m_db.setDatabaseName(path);
        m_db.setConnectOptions(
            readOnly ? QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=3000")
                     : QStringLiteral("QSQLITE_BUSY_TIMEOUT=3000"));
    }
    ~BookConnection() {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    BookConnection(const BookConnection&) = delete;
    BookConnection& operator=(const BookConnection&) = delete;

    QSqlDatabase& db() { return m_db; }

private:
    QString m_name;
    QSqlDatabase m_db;
};

namespace {

enum class Health { Sound, Damaged, Fault };

struct Examination {
    Health health = Health::Sound;
    QSqlError error;
};

Health healthOf(const QSqlError& error) {
    switch (primaryCode(error)) {
    case SqliteCorrupt:
    case SqliteNotADatabase:
    case SqliteCantOpen:
        return Health::Damaged;
    default:
        return Health::Fault;
    }
}

// Whether the open connection holds a whole book: SQLite's own check, and both tables.
Examination examine(QSqlDatabase& db) {
    if (!db.isOpen() && !db.open())
        return {healthOf(db.lastError()), db.lastError()};
    QSqlQuery check(db);
    if (!check.exec(QStringLiteral("PRAGMA quick_check")))
        return {healthOf(check.lastError()), check.lastError()};
    if (!check.next() || check.value(0).toString() != QLatin1String("ok"))
        return {Health::Damaged, {}};
    QSqlQuery tables(db);
    tables.prepare(QStringLiteral(
        "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN (?, ?)"));
    tables.addBindValue(QStringLiteral("proposals"));
    tables.addBindValue(QStringLiteral("payments"));
    if (!tables.exec())
        return {healthOf(tables.lastError()), tables.lastError()};
    if (!tables.next() || tables.value(0).toInt() != 2)
        return {Health::Damaged, {}};
    return {};
}

bool isSoundBook(const QString& path) {
    if (!FileExists(path))
        return false;
    BookConnection connection(path, true);
    return examine(connection.db()).health == Health::Sound;
}

QString fileName(const QString& path) {
    return QFileInfo(path).fileName();
}

ProposalStatus statusFrom(const QVariant& value) {
    return statusFromName(value.toString()).value_or(ProposalStatus::NotPrinted);
}

PaymentPlan planFrom(const QVariant& value) {
    return planFromName(value.toString()).value_or(PaymentPlan::DownAndFinal);
}

QDate dateFrom(const QVariant& value) {
    return QDate::fromString(value.toString(), QLatin1String(DateFormat));
}

} // namespace

bool ProposalSummary::matches(const QString& text) const {
    if (text.isEmpty())
        return true;
    for (const QString* field : {&customer.name, &customer.street, &customer.city, &customer.state,
                                 &customer.zip, &customer.telephone, &body})
        if (field->contains(text, Qt::CaseInsensitive))
            return true;
    return false;
}

QString ProposalBook::takeOpeningNotice() {
    return std::exchange(m_notice, QString());
}

QString ProposalBook::defaultPath() {
    return App::AppPath(QStringLiteral("\\Proposals.db"));
}

QString ProposalBook::defaultBackupPath() {
    return App::AppPath(QStringLiteral("\\Backup\\Proposals.db"));
}

ProposalBook::ProposalBook(const QString& path, const QString& backupPath)
    : m_path(path), m_backupPath(backupPath) {
    open();
}

ProposalBook::~ProposalBook() {
    close();
}

void ProposalBook::close() {
    m_connection.reset();
}

QSqlDatabase& ProposalBook::db() const {
    return m_connection->db();
}

void ProposalBook::fail(const QString& what, const QString& driverText, int nativeCode) const {
    int number = RuntimeError::PathFileAccessError;
    switch (nativeCode & 0xFF) {
    case SqliteFull:
        number = RuntimeError::DiskFull;
        break;
    case SqlitePerm:
    case SqliteReadOnly:
        number = RuntimeError::PermissionDenied;
        break;
    default:
        break;
    }
    QString description = what;
    if (!driverText.trimmed().isEmpty())
        description += QStringLiteral(" (") + driverText.trimmed() + QStringLiteral(")");
    throw RuntimeError(number, description, m_path);
}

void ProposalBook::open() {
    if (!PathExists(m_path)) {
        const bool restorable = isSoundBook(m_backupPath);
        if (restorable) {
            CopyFile(m_backupPath, m_path);
            m_notice =
                QStringLiteral(
                    "The proposal book %1 was missing. It has been restored from its copy in "
                    "the Backup folder.")
                    .arg(fileName(m_path));
        } else if (PathExists(m_backupPath)) {
            m_notice =
                QStringLiteral(
                    "The proposal book %1 was missing and its copy in the Backup folder could "
                    "not be read. A new, empty book has been started.")
                    .arg(fileName(m_path));
        }
        if (openExisting() == Soundness::Sound)
            return;
        if (restorable)
            fail(QStringLiteral("The proposal book restored from the Backup folder cannot be read"),
                 {}, 0);
        createSchema();
        mirror();
        return;
    }
    if (openExisting() == Soundness::Sound)
        return;

    close();
    const QString aside = setAside();
    if (isSoundBook(m_backupPath)) {
        CopyFile(m_backupPath, m_path);
        if (openExisting() != Soundness::Sound)
            fail(QStringLiteral("The proposal book restored from the Backup folder cannot be read"),
                 {}, 0);
        m_notice = QStringLiteral(
                       "The proposal book %1 was damaged or could not be opened. It has been set "
                       "aside as \"%2\" and the book has been restored from its copy in the Backup "
                       "folder.")
                       .arg(fileName(m_path), fileName(aside));
        return;
    }
    if (openExisting() != Soundness::Sound)
        createSchema();
    mirror();
    m_notice =
        QStringLiteral(
            "The proposal book %1 was damaged or could not be opened, and there is no usable "
            "copy of it in the Backup folder. It has been set aside as \"%2\" and a new, empty "
            "book has been started.")
            .arg(fileName(m_path), fileName(aside));
}

ProposalBook::Soundness ProposalBook::openExisting() {
    close();
    m_connection = std::make_unique<BookConnection>(m_path, false);
    const Examination found = examine(db());
    switch (found.health) {
    case Health::Sound:
        return Soundness::Sound;
    case Health::Damaged:
        return Soundness::Damaged;
    case Health::Fault:
        break;
    }
    const QSqlError error = found.error;
    close();
    fail(QStringLiteral("The proposal book cannot be opened"), error.text(), primaryCode(error));
}

void ProposalBook::createSchema() {
    QSqlQuery query(db());
    for (const QString& statement : {CreateProposals, CreatePayments})
        if (!query.exec(statement))
            fail(QStringLiteral("The proposal book cannot be created"), query.lastError().text(),
                 primaryCode(query.lastError()));
}

QString ProposalBook::setAside() {
    const QFileInfo book(m_path);
    const QString stem =
        book.completeBaseName() + QStringLiteral(" damaged ") + Today().toString(Qt::ISODate);
    QString aside = book.dir().filePath(stem + QStringLiteral(".db"));
    for (int copy = 2; PathExists(aside); ++copy)
        aside = book.dir().filePath(stem + QStringLiteral(" (%1).db").arg(copy));
    // A journal left beside the file belongs to it and goes with it: applied to the
    // restored book it would damage that one too.
    for (const QString& companion :
         {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        if (PathExists(m_path + companion) &&
            std::rename(QFile::encodeName(m_path + companion).constData(),
                        QFile::encodeName(aside + companion).constData()) != 0)
            throw RuntimeError::fromErrno(errno, m_path + companion,
                                          RuntimeError::PathFileAccessError);
    }
    if (std::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(aside).constData()) !=
        0)
        throw RuntimeError::fromErrno(errno, m_path, RuntimeError::PathFileAccessError);
    return aside;
}

void ProposalBook::mirror() {
    m_copyInStep = false;
    const QString folder = QFileInfo(m_backupPath).absolutePath();
    if (!PathExists(folder))
        MakeFolder(folder);
    const QString fresh = m_backupPath + QStringLiteral(".new");
    if (PathExists(fresh))
        DeleteFile(fresh);
    QSqlQuery vacuum(db());
    vacuum.prepare(QStringLiteral("VACUUM INTO ?"));
    vacuum.addBindValue(fresh);
    if (!vacuum.exec()) {
        const QSqlError error = vacuum.lastError();
        QFile::remove(fresh);
        int number = error.nativeErrorCode().toInt() & 0xFF;
        throw RuntimeError(
            number == SqliteFull ? RuntimeError::DiskFull : RuntimeError::PathFileAccessError,
            QStringLiteral(
                "The copy of the proposal book in the Backup folder cannot be written (") +
                error.text().trimmed() + QStringLiteral(")"),
            m_backupPath);
    }
    // The copy is on the disk before it takes the place of the previous one.
    QFile written(fresh);
    if (written.open(QIODevice::ReadOnly))
        ::fsync(written.handle());
    written.close();
    if (std::rename(QFile::encodeName(fresh).constData(),
                    QFile::encodeName(m_backupPath).constData()) != 0) {
        const int saved = errno;
        QFile::remove(fresh);
        throw RuntimeError::fromErrno(saved, m_backupPath, RuntimeError::PathFileAccessError);
    }
    SyncFolderOf(m_backupPath);
    m_copyInStep = true;
}

int ProposalBook::nextNumber() const {
    QSqlQuery query(db());
    query.prepare(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"));
    query.addBindValue(QStringLiteral("proposals"));
    // Before the first proposal there is no sequence table yet.
    if (!query.exec() || !query.next())
        return 1;
    return query.value(0).toInt() + 1;
}

void ProposalBook::save(Proposal& proposal) {
    int number = proposal.number;
    change(
        QStringLiteral("The proposal cannot be kept in the proposal book"),
        [&](QSqlDatabase& db, QSqlError& error) {
            number = writeProposal(db, proposal, proposal.number, error);
            return number != 0;
        },
        // The copy takes the number the book gave.
        [&](QSqlDatabase& db, QSqlError& error) {
            return writeProposal(db, proposal, number, error) == number;
        },
        // Kept: the proposal has its number even if the copy then fails.
        [&] { proposal.number = number; });
}

void ProposalBook::change(const QString& what, const Change& onBook, const Change& onCopy,
                          const std::function<void()>& committed) {
    QSqlDatabase& book = db();
    if (!book.transaction())
        fail(what, book.lastError().text(), primaryCode(book.lastError()));
    QSqlError error;
    const int generation = generationOf(book) + 1;
    if (!onBook(book, error) || !setGeneration(book, generation, error)) {
        book.rollback();
        fail(what, error.text(), primaryCode(error));
    }
    if (!book.commit()) {
        error = book.lastError();
        book.rollback();
        fail(what, error.text(), primaryCode(error));
    }
    if (committed)
        committed();
    if (!m_copyInStep || !changeCopy(onCopy, generation))
        mirror();
}

bool ProposalBook::changeCopy(const Change& onCopy, int generation) {
    // Opened for the one change, so that a copy replaced meanwhile is the one looked at.
    if (!FileExists(m_backupPath))
        return false;
    BookConnection connection(m_backupPath, false);
    QSqlDatabase& copy = connection.db();
    QSqlError error;
    const bool changed = copy.open() && generationOf(copy) == generation - 1 &&
                         copy.transaction() && onCopy(copy, error) &&
                         setGeneration(copy, generation, error) && copy.commit();
    if (!changed && copy.isOpen())
        copy.rollback();
    return changed;
}

std::optional<Proposal> ProposalBook::load(int number) const {
    QSqlQuery query(db());
    query.prepare(QStringLiteral("SELECT %1 FROM proposals WHERE number = ?").arg(ProposalColumns));
    query.addBindValue(number);
    if (!query.exec())
        fail(QStringLiteral("The proposal book cannot be read"), query.lastError().text(),
             primaryCode(query.lastError()));
    if (!query.next())
        return std::nullopt;
    Proposal proposal;
    proposal.number = query.value(0).toInt();
    proposal.date = dateFrom(query.value(1));
    proposal.status = statusFrom(query.value(2));
    proposal.business = {query.value(3).toString(), query.value(4).toString(),
                         query.value(5).toString(), query.value(6).toString(),
                         query.value(7).toString(), query.value(8).toString(),
                         query.value(9).toString(), query.value(10).toString()};
    proposal.customer = customerFrom(query, 11);
    proposal.body = query.value(17).toString();
    proposal.price = query.value(18).toString();
    proposal.validityDays = query.value(19).toString();
    proposal.plan = planFrom(query.value(20));

    QSqlQuery payments(db());
    payments.prepare(
        QStringLiteral("SELECT date, amount FROM payments WHERE number = ? ORDER BY slot"));
    payments.addBindValue(number);
    if (!payments.exec())
        fail(QStringLiteral("The proposal book cannot be read"), payments.lastError().text(),
             primaryCode(payments.lastError()));
    while (payments.next())
        proposal.payments.append({payments.value(0).toString(), payments.value(1).toString()});
    return proposal;
}

QList<ProposalSummary> ProposalBook::list(const QString& filter) const {
    QSqlQuery query(db());
    query.setForwardOnly(true);
    query.prepare(QStringLiteral(
        "SELECT number, date, status, customer_name, customer_street, customer_city,"
        " customer_state, customer_zip, customer_telephone, body, price, validity_days,"
        " plan FROM proposals ORDER BY number"));
    if (!query.exec())
        fail(QStringLiteral("The proposal book cannot be read"), query.lastError().text(),
             primaryCode(query.lastError()));
    QList<ProposalSummary> summaries;
    while (query.next()) {
        ProposalSummary summary;
        summary.number = query.value(0).toInt();
        summary.date = dateFrom(query.value(1));
        summary.status = statusFrom(query.value(2));
        summary.customer = customerFrom(query, 3);
        summary.body = query.value(9).toString();
        summary.price = query.value(10).toString();
        Proposal dated;
        dated.date = summary.date;
        dated.validityDays = query.value(11).toString();
        summary.validThrough = dated.validThrough();
        summary.plan = planFrom(query.value(12));
        if (summary.matches(filter))
            summaries.append(summary);
    }
    return summaries;
}

void ProposalBook::setStatus(int number, ProposalStatus status) {
    const Change write = [&](QSqlDatabase& db, QSqlError& error) {
        QSqlQuery query(db);
        query.prepare(QStringLiteral("UPDATE proposals SET status = ? WHERE number = ?"));
        query.addBindValue(statusName(status));
        query.addBindValue(number);
        return run(query, error);
    };
    change(QStringLiteral("The status of proposal %1 cannot be written in the proposal book")
               .arg(number),
           write, write);
}

void ProposalBook::remove(int number) {
    const Change write = [&](QSqlDatabase& db, QSqlError& error) {
        QSqlQuery query(db);
        for (const QString& table : {QStringLiteral("payments"), QStringLiteral("proposals")}) {
            query.prepare(QStringLiteral("DELETE FROM %1 WHERE number = ?").arg(table));
            query.addBindValue(number);
            if (!run(query, error))
                return false;
        }
        return true;
    };
    change(QStringLiteral("Proposal %1 cannot be deleted").arg(number), write, write);
}

namespace {
std::unique_ptr<ProposalBook>& openBook() {
    static std::unique_ptr<ProposalBook> book;
    return book;
}
} // namespace

ProposalBook& TheBook() {
    std::unique_ptr<ProposalBook>& book = openBook();
    if (!book || book->path() != ProposalBook::defaultPath()) {
        book.reset();
        book = std::make_unique<ProposalBook>(ProposalBook::defaultPath(),
                                              ProposalBook::defaultBackupPath());
    }
    return *book;
}

void closeTheBook() {
    openBook().reset();
}
