/*
 * Gives proposals the words that people read and the book keeps: titles, names of plans, statuses
 * and events, money and dates, and totals of what is due. Amounts and dates stay values inside a
 * proposal and become text only here, through pageLocale(), so one page reads the same under any
 * locale. Each kind of name has a pair of functions, and the reading one searches with the writing
 * one, which keeps both directions in step. Names that are not known come back as no value, and
 * the caller decides what that means.
 */
#include "Proposal.h"

#include "Currency.h"
#include "DateText.h"

#include <algorithm>

const QString& InitialBodyText() {
    static const QString opening =
        QStringLiteral("We hereby propose to furnish the materials and \r\n"
                       "perform the labor necessary for the completion of \r\n");
    return opening;
}

QStringList CustomerBlock::lines() const {
    // The list has four entries whatever is empty: with no city, state or zip the third is still a
    // comma and two spaces.
    return {name, street, city + QStringLiteral(", ") + state + QStringLiteral(" ") + zip,
            telephone};
}

QString Proposal::title() const {
    // A name typed over two lines is one name in a title.
    QString customerName = customer.name;
    customerName.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    customerName.replace(u'\r', u' ');
    customerName.replace(u'\n', u' ');
    // simplified() also trims the ends and folds runs of spaces, so a name typed as "Pat", a line
    // break and " Doe" becomes "Pat Doe".
    customerName = customerName.simplified();
    if (number == 0) // not kept in the book
        return QStringLiteral("Proposal - ") + customerName;
    // Both values go in with one arg() call, so a name that itself holds "%1" is not taken for a
    // place to fill.
    return QStringLiteral("Proposal %1 - %2").arg(numberText(), customerName);
}

QString Proposal::numberText() const {
    return provisionalNumber ? QStringLiteral("W-%1").arg(number) : QString::number(number);
}

QLocale Proposal::pageLocale() const {
    if (locale.isEmpty())
        return moneyLocale();
    const QLocale page(locale);
    // QLocale turns a name it does not know into the C locale; such a page is written in this
    // computer's money locale instead.
    return page.language() == QLocale::C ? moneyLocale() : page;
}

QString Proposal::moneyText(const std::optional<Currency>& amount) const {
    return amount ? amount->format(pageLocale()) : QString();
}

QString Proposal::dateText(const QDate& day) const {
    return day.isValid() ? shortDateText(day, pageLocale()) : QString();
}

QDate Proposal::validThrough() const {
    bool isNumber = false;
    // The whole box must be a number: " 30 " on a proposal of 2026-12-20 gives 2027-01-19, while
    // "30 days" gives an invalid date.
    const int days = validityDays.trimmed().toInt(&isNumber);
    if (!isNumber || !date.isValid())
        return {};
    return date.addDays(days);
}

namespace {
// setStatus() writes these words into the book and readings compare with them, so a changed word
// no longer matches the rows kept under the old one.
const QString DownAndFinalName = QStringLiteral("down and final");
const QString InFullName = QStringLiteral("in full");
const QString ScheduleName = QStringLiteral("schedule");
const QString NotPrintedName = QStringLiteral("not printed");
const QString PrintedName = QStringLiteral("printed");
const QString PrintFailedName = QStringLiteral("print failed");
const QString AcceptedName = QStringLiteral("accepted");
const QString DeclinedName = QStringLiteral("declined");
} // namespace

QString planName(PaymentPlan plan) {
    switch (plan) {
    case PaymentPlan::DownAndFinal:
        return DownAndFinalName;
    case PaymentPlan::InFull:
        return InFullName;
    case PaymentPlan::Schedule:
        return ScheduleName;
    }
    return {};
}

QString statusName(ProposalStatus status) {
    switch (status) {
    case ProposalStatus::NotPrinted:
        return NotPrintedName;
    case ProposalStatus::Printed:
        return PrintedName;
    case ProposalStatus::PrintFailed:
        return PrintFailedName;
    case ProposalStatus::Accepted:
        return AcceptedName;
    case ProposalStatus::Declined:
        return DeclinedName;
    }
    return {};
}

// The comparison is exact, capitals included. A new plan has to join this list too, or its name is
// written but not read back.
std::optional<PaymentPlan> planFromName(const QString& name) {
    for (PaymentPlan plan : {PaymentPlan::DownAndFinal, PaymentPlan::InFull, PaymentPlan::Schedule})
        if (planName(plan) == name)
            return plan;
    return std::nullopt;
}

std::optional<ProposalStatus> statusFromName(const QString& name) {
    for (ProposalStatus status :
         {ProposalStatus::NotPrinted, ProposalStatus::Printed, ProposalStatus::PrintFailed,
          ProposalStatus::Accepted, ProposalStatus::Declined})
        if (statusName(status) == name)
            return status;
    return std::nullopt;
}

FollowUp followUpOf(ProposalStatus status, const QDate& validThrough, const QDate& today) {
    switch (status) {
    case ProposalStatus::NotPrinted:
        return FollowUp::NotPrinted;
    case ProposalStatus::PrintFailed:
        return FollowUp::PrintFailed;
    case ProposalStatus::Accepted:
        return FollowUp::Accepted;
    case ProposalStatus::Declined:
        return FollowUp::Declined;
    case ProposalStatus::Printed:
        break;
    }
    // The last day still counts as open: valid through the 20th, a proposal is open on the 20th
    // and expired on the 21st. Without a valid date it stays open.
    return validThrough.isValid() && validThrough < today ? FollowUp::Expired : FollowUp::Open;
}

namespace {
// followUpFromName() knows just the values listed here, so a new one must be added.
const FollowUp EveryFollowUp[] = {FollowUp::NotPrinted, FollowUp::PrintFailed, FollowUp::Open,
                                  FollowUp::Accepted,   FollowUp::Declined,    FollowUp::Expired};
} // namespace

QString followUpName(FollowUp followUp) {
    switch (followUp) {
    case FollowUp::NotPrinted:
        return NotPrintedName;
    case FollowUp::PrintFailed:
        return PrintFailedName;
    case FollowUp::Open:
        return QStringLiteral("open");
    case FollowUp::Accepted:
        return AcceptedName;
    case FollowUp::Declined:
        return DeclinedName;
    case FollowUp::Expired:
        return QStringLiteral("expired");
    }
    return {};
}

std::optional<FollowUp> followUpFromName(const QString& name) {
    for (FollowUp followUp : EveryFollowUp)
        if (followUpName(followUp) == name)
            return followUp;
    return std::nullopt;
}

QString eventKindName(ProposalEvent::Kind kind) {
    switch (kind) {
    case ProposalEvent::Kind::Email:
        return QStringLiteral("e-mail");
    case ProposalEvent::Kind::WaitingForOffice:
        return QStringLiteral("waiting for the office book");
    case ProposalEvent::Kind::ReceiptRemoved:
        return QStringLiteral("receipt removed");
    case ProposalEvent::Kind::Reprint:
        // A reprint leaves the switch and takes the name returned at the end.
        break;
    }
    return QStringLiteral("reprint");
}

std::optional<ProposalEvent::Kind> eventKindFromName(const QString& name) {
    for (ProposalEvent::Kind kind :
         {ProposalEvent::Kind::Reprint, ProposalEvent::Kind::Email,
          ProposalEvent::Kind::WaitingForOffice, ProposalEvent::Kind::ReceiptRemoved})
        if (eventKindName(kind) == name)
            return kind;
    return std::nullopt;
}

int DuePayment::daysPastDue(const QDate& today) const {
    // Counted from the due date forward: due on the 20th, the 23rd gives 3 and the 18th gives -2.
    return due.isValid() ? int(due.daysTo(today)) : 0;
}

QString currencyOf(const QString& pageLocale) {
    // A blank proposal carries the locale, so that an empty or unknown one falls back just as it
    // does on the page.
    Proposal page;
    page.locale = pageLocale;
    return page.pageLocale().currencySymbol(QLocale::CurrencyIsoCode);
}

QList<DueTotals> dueTotals(const QList<DuePayment>& payments, const QDate& today) {
    // The calendar week runs Monday to Sunday, the month to its last day.
    const QDate weekEnd = today.addDays(7 - today.dayOfWeek());
    const QDate monthEnd = QDate(today.year(), today.month(), today.daysInMonth());
    const QString own = moneyLocale().currencySymbol(QLocale::CurrencyIsoCode);
    QList<DueTotals> all;
    for (const DuePayment& payment : payments) {
        const QString currency = currencyOf(payment.locale);
        auto totals = std::find_if(all.begin(), all.end(), [&](const DueTotals& each) {
            return each.currency == currency;
        });
        if (totals == all.end()) {
            all.append({currency, payment.locale, {}, {}, {}});
            // Appending may move the list's storage, so the iterator is taken again.
            totals = all.end() - 1;
        }
        // Today is not overdue. Week and month overlap: on Wednesday 2026-12-16 a payment due on
        // the 18th counts in both, one due on the 28th in the month alone. On 2026-12-30 the week
        // runs to January 3, so one due on January 2 counts in the week alone.
        if (payment.due < today)
            totals->overdue += payment.left();
        else {
            if (payment.due <= weekEnd)
                totals->thisWeek += payment.left();
            if (payment.due <= monthEnd)
                totals->thisMonth += payment.left();
        }
    }
    std::sort(all.begin(), all.end(), [&](const DueTotals& a, const DueTotals& b) {
        // False sorts before true, so this computer's currency comes first and the others follow
        // by code.
        return std::make_pair(a.currency != own, a.currency) <
               std::make_pair(b.currency != own, b.currency);
    });
    return all;
}
