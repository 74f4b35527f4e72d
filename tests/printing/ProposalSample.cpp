/*
 * Builds the Proposal that the page tests print from the texts of a ProposalSample, and gives a
 * ready sample for each plan. Texts are split or parsed on the way, while the days stay as typed.
 */
#include "ProposalSample.h"

#include "DateText.h"
#include "Desktop.h"
#include "RuntimeError.h"

namespace {

// An amount of the sample as the boxes showed it; none for an empty text.
std::optional<Currency> amountOf(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    return Currency::parse(text);
}

// "Springfield, IL 62701" back into city, state and zip.
void splitTownLine(const QString& line, CustomerBlock& customer) {
    // The first ", " and the first space after it decide: the city is "Springfield", the state
    // "IL", the zip "62701". Without a ", " the whole line is the city.
    const qsizetype comma = line.indexOf(QStringLiteral(", "));
    customer.city = comma < 0 ? line : line.left(comma);
    const QString rest = comma < 0 ? QString() : line.mid(comma + 2);
    const qsizetype space = rest.indexOf(u' ');
    customer.state = space < 0 ? rest : rest.left(space);
    customer.zip = space < 0 ? QString() : rest.mid(space + 1);
}

// The body box's text: the working file without the line break that ends it.
QString bodyText(const QByteArray& file) {
    QString text = QString::fromUtf8(file);
    // CR LF is tested first, because chopping the LF alone would leave a CR behind. Just one break
    // goes, so a blank last line survives.
    if (text.endsWith(QStringLiteral("\r\n")))
        text.chop(2);
    else if (text.endsWith(u'\r') || text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

} // namespace

Proposal proposalOf(const ProposalSample& sample) {
    Proposal proposal;
    proposal.date = Today();
    proposal.locale = moneyLocale().name();
    proposal.business.name = sample.businessName;
    proposal.customer.name = sample.customer.value(0);
    proposal.customer.street = sample.customer.value(1);
    splitTownLine(sample.customer.value(2), proposal.customer);
    proposal.customer.telephone = sample.customer.value(3);
    proposal.body = bodyText(sample.body);
    proposal.price = amountOf(sample.amount);
    proposal.validityDays = sample.days;
    switch (sample.plan) {
    case Plan::Down:
        proposal.plan = PaymentPlan::DownAndFinal;
        break;
    case Plan::InFull:
        proposal.plan = PaymentPlan::InFull;
        break;
    case Plan::Multiple:
        proposal.plan = PaymentPlan::Schedule;
        break;
    }
    // The dates set the number of payments; value(i) gives an empty text where an amount is
    // lacking, and amountOf makes that no amount.
    for (qsizetype i = 0; i < sample.dates.size(); ++i)
        proposal.payments.append(
            {dateFromShortText(sample.dates[i]), amountOf(sample.amounts.value(i))});
    return proposal;
}

ProposalSample sampleFor(Plan plan) {
    ProposalSample sample;
    sample.plan = plan;
    switch (plan) {
    // The defaults of the struct already describe this plan: $500.00 and $1,000.00 make up the
    // $1,500.00.
    case Plan::Down:
        break;
    case Plan::InFull:
        sample.dates = QStringList{"1/15/2027"};
        sample.amounts = QStringList{"$1,500.00"};
        break;
    case Plan::Multiple:
        sample.dates = QStringList{"12/20/2026", "1/15/2027", "2/15/2027"};
        sample.amounts = QStringList{"$500.00", "$500.00", "$500.00"};
        break;
    }
    return sample;
}
