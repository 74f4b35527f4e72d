#pragma once

#include "Currency.h"

#include <QStringList>
#include <optional>

// The amount a payment box shows, in whole cents as the Currency format writes it;
// nothing for a blank box or a text that is not an amount.
std::optional<Currency> shownAmount(const QString& text);

// The rule a payment plan keeps before it is printed: every payment of the plan shows
// an amount of at least $0.00, and the amounts, in cents as shown, add up exactly to the
// proposed amount. Gives the first payment to mend (the first one when only the total
// is off), or nothing when the plan is right.
std::optional<int> firstWrongPayment(const QStringList& shownAmounts, Currency proposedAmount);
