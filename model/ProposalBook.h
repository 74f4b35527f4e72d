#pragma once

#include "Proposal.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class BookConnection;

// One proposal as the book lists it.
struct ProposalSummary {
    int number = 0;
    QDate date;
    CustomerBlock customer;
    QString price;      // as shown, "$1,500.00"
    QDate validThrough; // invalid when the validity days are not a number
    PaymentPlan plan = PaymentPlan::DownAndFinal;
    ProposalStatus status = ProposalStatus::NotPrinted;
    QString body;

    // True when the text is in one of the customer's fields or in the body, in any case.
    bool matches(const QString& text) const;
};

// The proposal book: every proposal that went to the printer dialog, numbered 1, 2, 3 ...
// in one SQLite file, with a copy in Backup that follows each change.
//
// The copy is written whole (VACUUM INTO a new file, synced, renamed over the old copy) at
// the first change of each run and whenever it is not known to be one change behind the
// book; otherwise the change itself is made on the copy too, so that keeping a proposal does
// not cost a copy of the whole book. Each change raises the book's generation (SQLite's
// user_version) in its own transaction, and the copy's generation tells whether it is in step.
//
// Opening a file that is damaged or cannot be opened sets it aside under a dated name and
// restores the book from the copy in Backup; a missing file is restored from that copy
// too. What was done is told by takeOpeningNotice(). Any failure that leaves the book unusable
// or a change unmade is thrown as a RuntimeError naming the file.
class ProposalBook {
public:
    ProposalBook(const QString& path, const QString& backupPath);
    ~ProposalBook();
    ProposalBook(const ProposalBook&) = delete;
    ProposalBook& operator=(const ProposalBook&) = delete;

    // Proposals.db in the data folder, and its copy in Backup.
    static QString defaultPath();
    static QString defaultBackupPath();

    QString path() const { return m_path; }
    // In plain words, what opening did to a damaged or missing file; empty when nothing.
    // Told once: taking it empties it.
    QString takeOpeningNotice();

    // The number that the next new proposal gets. Numbers are never given twice, also
    // when the last proposal was deleted.
    int nextNumber() const;
    // Keeps the proposal: a new one (number 0) gets the next number, written into it
    // before anything else can fail; one with a number replaces the proposal of that number.
    void save(Proposal& proposal);
    std::optional<Proposal> load(int number) const;
    // Every proposal by number, or those that match the filter text.
    QList<ProposalSummary> list(const QString& filter = {}) const;
    void setStatus(int number, ProposalStatus status);
    void remove(int number);

private:
    enum class Soundness { Sound, Damaged };
    void open();
    Soundness openExisting();
    void createSchema();
    void restoreFromBackup(const QString& setAside);
    QString setAside();
    // A change to the book, made the same way on the book and on its copy.
    using Change = std::function<bool(QSqlDatabase& db, QSqlError& error)>;
    // Makes the change on the book in one transaction that raises its generation, calls
    // `committed`, then makes it on the copy in Backup; a failure on the book is thrown with
    // `what`, one on the copy as the copy's.
    void change(const QString& what, const Change& onBook, const Change& onCopy,
                const std::function<void()>& committed = {});
    bool changeCopy(const Change& onCopy, int generation);
    void mirror();
    void close();
    [[noreturn]] void fail(const QString& what, const QString& driverText, int nativeCode) const;

    QSqlDatabase& db() const;

    QString m_path;
    QString m_backupPath;
    std::unique_ptr<BookConnection> m_connection;
    // The copy was written whole during this run and has followed every change since.
    bool m_copyInStep = false;
    QString m_notice;
};

// The book of the data folder, opened on first use and again when the data folder
// changes; a failure to open it is thrown, and the next call tries again.
ProposalBook& TheBook();
// Closes the book of the data folder (tests, before their folder goes).
void closeTheBook();
