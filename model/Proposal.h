#pragma once

#include "Currency.h"

#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <optional>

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

// What became of the proposal at the printer.
enum class ProposalStatus { NotPrinted, Printed, PrintFailed };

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
    QString locale; // the page's locale, "en_US"; empty: the locale of this run
    BusinessBlock business;
    CustomerBlock customer;
    QString body;                  // as the body box holds it, line breaks CR LF
    std::optional<Currency> price; // the proposed amount
    QString validityDays;          // the days box as typed: "30", or any text
    PaymentPlan plan = PaymentPlan::DownAndFinal;
    QList<Payment> payments; // down and final: 2; in full: 1; schedule: 1 to 8
    bool operator==(const Proposal&) const = default;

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
