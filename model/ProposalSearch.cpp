#include "ProposalSearch.h"

#include "RuntimeError.h"

ProposalSummary ProposalSummary::of(const Proposal& proposal) {
    return {proposal.number, proposal.date,   proposal.customer,
            proposal.price,  proposal.locale, proposal.validThrough(),
            proposal.plan,   proposal.status, proposal.statusDate,
            proposal.body};
}

QString ProposalSummary::priceText() const {
    Proposal page;
    page.locale = locale;
    return page.moneyText(price);
}

namespace {
// The digits of a text, in their order.
QString digitsOf(QStringView text) {
    QString digits;
    for (QChar c : text)
        if (c >= u'0' && c <= u'9')
            digits += c;
    return digits;
}

// True when the digits of `text`, in their order, hold `digits`: for every row of a large
// table at every key, so without a copy on the heap for a text of usual length.
bool digitsHold(QStringView text, QStringView digits) {
    char16_t found[64];
    qsizetype length = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            continue;
        if (length == qsizetype(std::size(found)))
            return digitsOf(text).contains(digits);
        found[length++] = c.unicode();
    }
    return QStringView(found, length).contains(digits);
}
} // namespace

ProposalSearch::ProposalSearch(const QString& text) : m_text(text), m_matcher(text) {
    const QString typed = text.trimmed();
    // Digits, and what a telephone number is written with between them; a few digits at
    // least, as fewer say nothing of a telephone.
    static const QString telephonePunctuation = QStringLiteral(" -()+./");
    const bool telephoneLike = std::all_of(typed.begin(), typed.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || telephonePunctuation.contains(c);
    });
    if (telephoneLike && digitsOf(typed).size() >= 3)
        m_digits = digitsOf(typed);
    bool isNumber = false;
    const int number = typed.toInt(&isNumber);
    if (isNumber && number > 0 && typed.front().isDigit())
        m_number = number;
    // An amount as the user writes one, read by the one parser of amounts.
    try {
        if (!typed.isEmpty())
            m_amountCents = Currency::parse(typed).cents();
    } catch (const RuntimeError&) {
    }
}

bool ProposalSearch::matchesByValue(int number, const std::optional<Currency>& price,
                                    QStringView telephone) const {
    if (m_number != 0 && number == m_number)
        return true;
    if (m_amountCents && price && price->cents() == *m_amountCents)
        return true;
    return !m_digits.isEmpty() && digitsHold(telephone, m_digits);
}

bool ProposalSearch::matchesByText(const ProposalSummary& proposal) const {
    const CustomerBlock& customer = proposal.customer;
    for (const QString* field : {&customer.name, &customer.street, &customer.city, &customer.state,
                                 &customer.zip, &customer.telephone, &proposal.body})
        if (m_matcher.foundIn(*field))
            return true;
    return false;
}
