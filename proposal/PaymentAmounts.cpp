/*
 * Reads payment amounts in cents and checks a plan against its total; text that cannot be parsed
 * gives an empty result here, not an exception.
 */
#include "PaymentAmounts.h"

#include "RuntimeError.h"

std::optional<Currency> shownAmount(const QString& text) {
    if (text.trimmed().isEmpty())
        return std::nullopt;
    try {
        return Currency::parseCents(text);
    } catch (const RuntimeError&) {
        return std::nullopt;
    }
}

std::optional<int> firstWrongPayment(const QStringList& shownAmounts, Currency proposedAmount) {
    Currency total;
    for (qsizetype i = 0; i < shownAmounts.size(); ++i) {
        const std::optional<Currency> amount = shownAmount(shownAmounts[i]);
        if (!amount || *amount < Currency())
            return int(i);
        try {
            total += *amount;
        } catch (const RuntimeError&) {
            return int(i); // beyond what any proposed amount can be
        }
    }
    // A wrong total has no one box to blame, so index 0 is given: 50.00 and 49.99 against 100.00
    // end here.
    if (total != proposedAmount.roundedToCents())
        return 0;
    return std::nullopt;
}
