#pragma once

#include "Currency.h"

#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <optional>

// The text every new proposal's body begins with: its two opening lines, each ended by CR LF.
const QString& InitialBodyText();

// The business profile's eight fields as they stood when the proposal was made.
struct BusinessBlock {
    QString name;
    QString address1;
    QString address2;
    QString city;
    QString state;
    QString zip;
    QString phone;
    QString fax;
    bool operator==(const BusinessBlock&) const = default;
};

// The customer's six fields as typed in customer entry.
struct CustomerBlock {
    QString name;
    QString street;
    QString city;
    QString state;
    QString zip;
    QString telephone;
    bool operator==(const CustomerBlock&) const = default;

    // The four lines of the customer block: name, street, "City, ST Zip", telephone.
    QStringList lines() const;
};

enum class PaymentPlan { DownAndFinal, InFull, Schedule };

// What became of the proposal: at the printer (not printed, printed, print failed), and
// then with the customer (accepted, declined). A printed proposal awaits an answer.
enum class ProposalStatus { NotPrinted, Printed, PrintFailed, Accepted, Declined };

// Where a proposal stands for follow-up, as the window and the command line show it: its
// status, with "open" for a printed one, and "expired" for an open one whose Valid Through
// has passed (read, never kept).
enum class FollowUp { NotPrinted, PrintFailed, Open, Accepted, Declined, Expired };
FollowUp followUpOf(ProposalStatus status, const QDate& validThrough, const QDate& today);
// "not printed", "print failed", "open", "accepted", "declined", "expired".
QString followUpName(FollowUp followUp);
std::optional<FollowUp> followUpFromName(const QString& name);

// One payment of the plan: its date and its amount, as values.
struct Payment {
    QDate date;                     // invalid while no date is picked
    std::optional<Currency> amount; // none while its box is empty
    bool operator==(const Payment&) const = default;
};

// One proposal, whole: what the proposal page prints and what the book keeps. Amounts and
// dates are values; the page writes them in the locale it was first made in, so that a
// proposal prints the same page again under any locale.
struct Proposal {
    int number = 0; // 0 until the book has kept it
    QDate date;     // printed after "Date: "
    ProposalStatus status = ProposalStatus::NotPrinted;
    QDate statusDate; // when it was accepted or declined
    QString locale;   // the page's locale, "en_US"; empty: the locale of this run
    BusinessBlock business;
    CustomerBlock customer;
    QString body;                  // as the body box holds it, line breaks CR LF
    std::optional<Currency> price; // the proposed amount
    QString validityDays;          // the days box as typed: "30", or any text
    PaymentPlan plan = PaymentPlan::DownAndFinal;
    QList<Payment> payments; // down and final: 2; in full: 1; schedule: 1 to 8
    // Kept on this computer while the office book could not be reached, under a number the
    // office has not given (this computer's own, none of the office's being left to it): its
    // page says so, "No. W-7", as the office book will give it a number of its own.
    bool provisionalNumber = false;
    bool operator==(const Proposal&) const = default;

    // "7", or "W-7" for a provisional number.
    QString numberText() const;
    // "Proposal 7 - Pat Doe": a document's title and a file's name.
    QString title() const;
    // The locale whose money and date text the page shows.
    QLocale pageLocale() const;
    // An amount or a date as the page writes it; empty for none.
    QString moneyText(const std::optional<Currency>& amount) const;
    QString dateText(const QDate& date) const;
    // The proposal date plus the validity days; invalid when the days are not a number.
    QDate validThrough() const;
};

// How plans and statuses are named in the book, on the command line and in the window.
QString planName(PaymentPlan plan);
QString statusName(ProposalStatus status);
std::optional<PaymentPlan> planFromName(const QString& name);
std::optional<ProposalStatus> statusFromName(const QString& name);

// Something that happened to a kept proposal after it was made: a reprint (its copy label
// in `detail`), or the page sent by e-mail.
struct ProposalEvent {
    // WaitingForOffice: kept on this computer while the office book could not be reached,
    // to be moved there. ReceiptRemoved: money received taken back (what it was in
    // `detail`).
    enum class Kind { Reprint, Email, WaitingForOffice, ReceiptRemoved };
    Kind kind = Kind::Reprint;
    QDate date;
    QString detail;
    bool operator==(const ProposalEvent&) const = default;
};
QString eventKindName(ProposalEvent::Kind kind);
std::optional<ProposalEvent::Kind> eventKindFromName(const QString& name);

// Money received against one payment of an accepted proposal's plan (`slot`, from 0); a
// payment may be received in parts.
struct Receipt {
    int slot = 0;
    QDate date;
    Currency amount;
    bool operator==(const Receipt&) const = default;
};

// One payment of an accepted proposal not yet received in full.
struct DuePayment {
    int number = 0;
    QString customer; // the name on one line
    QString locale;   // the page's locale, in which its amounts are written
    int slot = 0;
    QDate due;
    Currency amount;   // as the plan has it
    Currency received; // so far
    Currency left() const { return amount - received; }
    // Days past the due date on `today`: negative, the days until it, for one not yet due;
    // 0 on the day itself (and without a date).
    int daysPastDue(const QDate& today) const;
    // The same, 0 when not yet due.
    int daysOverdue(const QDate& today) const { return std::max(0, daysPastDue(today)); }
};

// What the payments due in one currency add up to on `today`: overdue, due later this
// calendar week, and due later this calendar month (each left to receive).
struct DueTotals {
    QString currency; // its ISO code, "USD"
    QString locale;   // a page locale of that currency, in which the totals are written
    Currency overdue;
    Currency thisWeek;
    Currency thisMonth;
};
// The totals of each currency the payments are in (amounts in dollars and in euros are
// never added together): this computer's currency first, then by code.
QList<DueTotals> dueTotals(const QList<DuePayment>& payments, const QDate& today);
// The ISO code of the currency a page's locale writes its amounts in ("USD").
QString currencyOf(const QString& pageLocale);
