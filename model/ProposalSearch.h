#pragma once

#include "Proposal.h"
#include "SearchText.h"

#include <QString>
#include <optional>

// One proposal as the book lists it.
struct ProposalSummary {
    int number = 0;
    QDate date;
    CustomerBlock customer;
    std::optional<Currency> price;
    QString locale;     // the page's locale, in which the price is shown
    QDate validThrough; // invalid when the validity days are not a number
    PaymentPlan plan = PaymentPlan::DownAndFinal;
    ProposalStatus status = ProposalStatus::NotPrinted;
    QDate statusDate; // when it was accepted or declined
    QString body;

    static ProposalSummary of(const Proposal& proposal);
    FollowUp followUp(const QDate& today) const { return followUpOf(status, validThrough, today); }
    // The price as the proposal's page shows it, "$1,500.00" or "1.500,00 €".
    QString priceText() const;
};

// The book's one search rule: a proposal matches when the text is in one of its customer's
// fields or in its body, in any case and with or without accents ("muller" finds Müller);
// when its digits are in the telephone's, whatever stands between them ("8285550199" finds
// 828-555-0199); when it is the proposal's number ("7"); or when it reads as the amount of
// its price ("4,800" or "4800"). Prepared once for a text, used for every proposal.
class ProposalSearch {
public:
    explicit ProposalSearch(const QString& text = {});
    bool isEmpty() const { return m_text.isEmpty(); }
    const QString& text() const { return m_text; }
    bool matches(const ProposalSummary& proposal) const {
        return isEmpty() || matchesByValue(proposal) || matchesByText(proposal);
    }
    // The two halves of the rule: the number, the price and the telephone's digits, cheap to
    // test; and the text in the customer's fields or the body.
    bool matchesByValue(const ProposalSummary& proposal) const {
        return matchesByValue(proposal.number, proposal.price, proposal.customer.telephone);
    }
    bool matchesByValue(int number, const std::optional<Currency>& price,
                        QStringView telephone) const;
    bool matchesByText(const ProposalSummary& proposal) const;
    // True when every proposal whose text this search finds, `earlier` found too: the text
    // typed on from the earlier one. Then only what the earlier search found by text needs
    // its text tested again.
    bool narrows(const ProposalSearch& earlier) const {
        return !earlier.isEmpty() && m_text.startsWith(earlier.m_text);
    }

private:
    QString m_text;
    FoldedMatcher m_matcher;
    QString m_digits;                     // of a text that could be part of a telephone number
    int m_number = 0;                     // the text as a proposal's number; 0 for none
    std::optional<int64_t> m_amountCents; // the text as an amount
};
