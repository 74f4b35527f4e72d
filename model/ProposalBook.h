#pragma once

#include "Proposal.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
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
// in one SQLite file, mirrored whole to a copy in Backup after each change.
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
    void mirror();
    void close();
    [[noreturn]] void fail(const QString& what, const QString& driverText, int nativeCode) const;

    QSqlDatabase& db() const;

    QString m_path;
    QString m_backupPath;
    std::unique_ptr<BookConnection> m_connection;
    QString m_notice;
};

// The book of the data folder, opened on first use and again when the data folder
// changes; a failure to open it is thrown, and the next call tries again.
ProposalBook& TheBook();
// Closes the book of the data folder (tests, before their folder goes).
void closeTheBook();
