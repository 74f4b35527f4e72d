/*
 * Checks proposals and receipts against fixed limits and returns the first problem found as a
 * phrase, or an empty string when there is none. For a proposal, the number and date come first,
 * then the text fields, the price, the payments, the status date and, if a measure was given, the
 * page. The order matters, since the payment checks compare with the proposal's date and read its
 * price without testing either again. A receipt is checked against the proposal and the money
 * received earlier. Nothing is stored or changed here.
 */
#include "ProposalRules.h"

#include <limits>

namespace ProposalRules {

// The type's top value is 922,337,203,685,477.5807. Taking off 50 ten-thousandths leaves .5757, so
// rounding to the nearest cent gives .58, still in range, and the cent taken off makes the limit
// 922,337,203,685,477.57.
Currency largestAmount() {
    // What the amount boxes take: the money type's range, less half a cent so that the
    // amount still rounds to whole cents within it.
    return Currency::fromTenThousandths(std::numeric_limits<int64_t>::max() - 50).roundedToCents() -
           Currency::fromCents(1);
}

// An empty text passes. With line breaks allowed, CR and LF are each accepted alone, in any order
// and number.
bool hasControlCharacters(const QString& text, bool lineBreaksAllowed) {
    for (const QChar c : text) {
        if (lineBreaksAllowed && (c == u'\r' || c == u'\n'))
            continue;
        // A tab pasted into a box stays there, and prints as a space.
        if (c == u'\t')
            continue;
        // The line and paragraph separators (U+2028, U+2029) have Unicode categories of their own,
        // not Other_Control, so they are tested by name. They are refused even where line breaks
        // are allowed.
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            return true;
    }
    return false;
}

namespace {

// One row of the table in problemIn(). It refers to the proposal's string without copying it, so a
// row must not outlive the proposal it was made from.
struct Field {
    const char* name;
    const QString& value;
    int longest;
    bool lineBreaks;
};

QString fieldProblem(const Field& field) {
    // size() counts UTF-16 units, so a character outside the basic plane counts as two. A text of
    // exactly the longest length passes. Testing the length first also keeps an overlong text from
    // being scanned.
    if (field.value.size() > field.longest)
        return QStringLiteral("the %1 is %2 characters long; it can be %3 at the most")
            .arg(QLatin1String(field.name))
            .arg(field.value.size())
            .arg(field.longest);
    if (hasControlCharacters(field.value, field.lineBreaks))
        return QStringLiteral("the %1 holds a control character, which no box takes")
            .arg(QLatin1String(field.name));
    return {};
}

// Used for the price and for each payment, with `what` naming which one in the message. Zero
// passes.
QString amountProblem(const Proposal& proposal, const std::optional<Currency>& amount,
                      const QString& what) {
    // Must stay first, since the tests below read the amount through the optional.
    if (!amount)
        return QStringLiteral("the %1 has no amount").arg(what);
    if (*amount < Currency())
        return QStringLiteral("the %1 is negative (%2)").arg(what, amount->plainText());
    if (*amount > largestAmount())
        return QStringLiteral("the %1 is more than %2, the largest amount a proposal can have")
            .arg(what, largestAmount().plainText());
    // Comes after the upper limit, so that only an amount with room left to round is rounded. An
    // amount of 12.345 differs from its rounded value and is refused, while 12.34 equals it and
    // passes.
    if (amount->roundedToCents() != *amount)
        return QStringLiteral("the %1 has parts of a cent").arg(what);
    Q_UNUSED(proposal);
    return {};
}

// Slots count from 0 and the names from 1: slot 2 of three payments is "payment 3". A lone payment
// gets no number.
QString paymentName(int slot, int count) {
    return count == 1 ? QStringLiteral("payment") : QStringLiteral("payment %1").arg(slot + 1);
}

// Needs a proposal whose date is valid and whose price is present, which problemIn() makes sure of
// before calling.
QString planProblem(const Proposal& proposal) {
    const qsizetype count = proposal.payments.size();
    switch (proposal.plan) {
    case PaymentPlan::DownAndFinal:
        // Its number of payments set to 1, the form makes it of the down payment alone.
        if (count != 1 && count != 2)
            return QStringLiteral("a down and final plan has one or two payments, not %1")
                .arg(count);
        break;
    case PaymentPlan::InFull:
        if (count != 1)
            return QStringLiteral("a plan in full has one payment, not %1").arg(count);
        break;
    case PaymentPlan::Schedule:
        if (count < 1 || count > 8)
            return QStringLiteral("a schedule has one to eight payments, not %1").arg(count);
        break;
    }
    Currency total;
    // Starting from the proposal's date lets the first payment pass the order test like the
    // others. Two payments due on the same day are allowed, since only an earlier date is refused.
    QDate previous = proposal.date;
    for (int slot = 0; slot < int(count); ++slot) {
        const Payment& payment = proposal.payments[slot];
        const QString name = paymentName(slot, int(count));
        if (!payment.date.isValid())
            return QStringLiteral("the %1 has no date").arg(name);
        if (payment.date < proposal.date)
            return QStringLiteral("the %1 is due on %2, before the proposal's date, %3")
                .arg(name, payment.date.toString(Qt::ISODate), proposal.date.toString(Qt::ISODate));
        if (payment.date < previous)
            return QStringLiteral("the %1 is due on %2, before the payment ahead of it")
                .arg(name, payment.date.toString(Qt::ISODate));
        previous = payment.date;
        // Has to come before the sum, which reads the amount without asking whether there is one.
        const QString problem = amountProblem(proposal, payment.amount, name);
        if (!problem.isEmpty())
            return problem;
        // Each is at most the largest amount, so eight of them stay within the money type.
        total += *payment.amount;
    }
    // The comparison is exact, with no tolerance: the payments and the price have been checked to
    // be whole cents. With a price of 1,950.00, payments of 500.00 and 1,450.00 pass, and 500.00
    // and 1,449.99 do not.
    if (total != *proposal.price)
        return QStringLiteral("the payments add up to %1, not the price of %2")
            .arg(total.plainText(), proposal.price->plainText());
    return {};
}

} // namespace

QString problemIn(const Proposal& proposal, const PageMeasure& measure) {
    if (proposal.number < 0 || proposal.number > HighestNumber)
        return QStringLiteral("the number %1 is not one a proposal can have (1 to %2)")
            .arg(proposal.number)
            .arg(HighestNumber);
    if (!proposal.date.isValid())
        return QStringLiteral("the proposal has no date");
    const CustomerBlock& customer = proposal.customer;
    const BusinessBlock& business = proposal.business;
    // Limits differ by row, and the last value says whether line breaks are allowed: only the
    // customer's name and the proposal text take them. A new text field of a proposal needs a row
    // here to be checked.
    const Field fields[] = {
        {"customer's name", customer.name, CustomerNameLength, true},
        {"customer's street", customer.street, CustomerStreetLength, false},
        {"customer's city", customer.city, CustomerCityLength, false},
        {"customer's state", customer.state, CustomerStateLength, false},
        {"customer's zip code", customer.zip, CustomerZipLength, false},
        {"customer's telephone", customer.telephone, CustomerTelephoneLength, false},
        {"business's name", business.name, LineLength, false},
        {"business's first address line", business.address1, LineLength, false},
        {"business's second address line", business.address2, LineLength, false},
        {"business's city", business.city, LineLength, false},
        {"business's state", business.state, LineLength, false},
        {"business's zip code", business.zip, LineLength, false},
        {"business's telephone", business.phone, LineLength, false},
        {"business's fax", business.fax, LineLength, false},
        {"validity days", proposal.validityDays, LineLength, false},
        {"locale", proposal.locale, LineLength, false},
        {"proposal text", proposal.body, LongestBody, true},
    };
    for (const Field& field : fields) {
        const QString problem = fieldProblem(field);
        if (!problem.isEmpty())
            return problem;
    }
    QString problem = amountProblem(proposal, proposal.price, QStringLiteral("price"));
    // Run only when the price is good, because planProblem() reads it.
    if (problem.isEmpty())
        problem = planProblem(proposal);
    if (!problem.isEmpty())
        return problem;
    // The status date is optional even for these two statuses: an accepted proposal without one
    // passes.
    const bool dated =
        proposal.status == ProposalStatus::Accepted || proposal.status == ProposalStatus::Declined;
    if (proposal.statusDate.isValid() && !dated)
        return QStringLiteral("a proposal that is %1 cannot have a status date")
            .arg(statusName(proposal.status));
    if (proposal.statusDate.isValid() && proposal.statusDate < proposal.date)
        return QStringLiteral("it was %1 on %2, before its date, %3")
            .arg(statusName(proposal.status), proposal.statusDate.toString(Qt::ISODate),
                 proposal.date.toString(Qt::ISODate));
    // Left for last, so that only a proposal that passed the other checks, its text within
    // LongestBody, is measured. An empty measure skips the step. The page's overrun is not looked
    // at here, as it does not stop a proposal from being kept.
    if (measure) {
        const QString page = measure(proposal).cannotPrint;
        if (!page.isEmpty())
            return page;
    }
    return {};
}

QString problemWithReceipt(const Proposal& proposal, const QList<Receipt>& earlier,
                           const Receipt& receipt, const QDate& today) {
    // The slot counts from 0, while the message counts from 1 as paymentName() does.
    if (receipt.slot < 0 || receipt.slot >= proposal.payments.size())
        return QStringLiteral("proposal %1 has no payment %2")
            .arg(proposal.number)
            .arg(receipt.slot + 1);
    if (!receipt.date.isValid())
        return QStringLiteral("the money received has no date");
    if (receipt.date < proposal.date)
        return QStringLiteral("the money was received on %1, before the proposal's date, %2")
            .arg(receipt.date.toString(Qt::ISODate), proposal.date.toString(Qt::ISODate));
    if (receipt.date > today)
        return QStringLiteral("the money was received on %1, which is after today")
            .arg(receipt.date.toString(Qt::ISODate));
    if (receipt.amount <= Currency())
        return QStringLiteral("the amount received, %1, is not more than nothing")
            .arg(receipt.amount.plainText());
    if (receipt.amount.roundedToCents() != receipt.amount)
        return QStringLiteral("the amount received has parts of a cent");
    // A proposal without a price counts as priced at nothing, so any receipt is refused below.
    const Currency price = proposal.price.value_or(Currency());
    Currency received;
    for (const Receipt& before : earlier)
        received += before.amount;
    // The first test keeps the difference in the second from falling below zero. With a price of
    // 100.00 and 60.00 received before, 40.00 passes, as 60.00 is not more than 60.00, but 40.01
    // leaves 59.99 and is refused.
    if (receipt.amount > price || received > price - receipt.amount)
        return QStringLiteral("%1 received would make more than the price of %2 (%3 received "
                              "before)")
            .arg(receipt.amount.plainText(), price.plainText(), received.plainText());
    return {};
}

} // namespace ProposalRules
