#include "Proposal.h"

#include "Currency.h"
#include "DateText.h"

QStringList CustomerBlock::lines() const {
    return {name, street, city + QStringLiteral(", ") + state + QStringLiteral(" ") + zip,
            telephone};
}

QString Proposal::title() const {
    // A name typed over two lines is one name in a title.
    QString customerName = customer.name;
    customerName.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    customerName.replace(u'\r', u' ');
    customerName.replace(u'\n', u' ');
    customerName = customerName.simplified();
    if (number == 0) // not kept in the book
        return QStringLiteral("Proposal - ") + customerName;
    return QStringLiteral("Proposal %1 - %2").arg(number).arg(customerName);
}

QLocale Proposal::pageLocale() const {
    if (locale.isEmpty())
        return moneyLocale();
    const QLocale page(locale);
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
    const int days = validityDays.trimmed().toInt(&isNumber);
    if (!isNumber || !date.isValid())
        return {};
    return date.addDays(days);
}

namespace {
const QString DownAndFinalName = QStringLiteral("down and final");
const QString InFullName = QStringLiteral("in full");
const QString ScheduleName = QStringLiteral("schedule");
const QString NotPrintedName = QStringLiteral("not printed");
const QString PrintedName = QStringLiteral("printed");
const QString PrintFailedName = QStringLiteral("print failed");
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
    }
    return {};
}

std::optional<PaymentPlan> planFromName(const QString& name) {
    for (PaymentPlan plan : {PaymentPlan::DownAndFinal, PaymentPlan::InFull, PaymentPlan::Schedule})
        if (planName(plan) == name)
            return plan;
    return std::nullopt;
}

std::optional<ProposalStatus> statusFromName(const QString& name) {
    for (ProposalStatus status :
         {ProposalStatus::NotPrinted, ProposalStatus::Printed, ProposalStatus::PrintFailed})
        if (statusName(status) == name)
            return status;
    return std::nullopt;
}
