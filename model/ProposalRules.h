#pragma once

#include "Proposal.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

// What a proposal must be to be kept in the book or printed: the one place of these rules.
// The forms keep a proposal so as it is typed, and every other way in (an import, a
// receipt, the command line) asks these checks before anything is written.
namespace ProposalRules {

// The highest number a proposal can have. Numbers above it are refused, so that the next
// number to give can never run out.
constexpr int HighestNumber = 999'999'999;

// The longest texts the customer entry boxes take (a name's line break counts as two, as
// the name box counts it). The city box takes what a line box takes.
constexpr int CustomerNameLength = 30;
constexpr int CustomerStreetLength = 35;
constexpr int CustomerCityLength = 32767;
constexpr int CustomerStateLength = 2;
constexpr int CustomerZipLength = 10;
constexpr int CustomerTelephoneLength = 20;
// A business field, the days the offer stands and the page's locale: one line each.
constexpr int LineLength = 32767;
// No text longer than this can be printed at all, whatever its letters: it is refused
// before it is measured.
constexpr int LongestBody = 40000;

// The largest amount a proposal can have: what the amount boxes take.
Currency largestAmount();

// The page's own measure of the body, from the printing layer. `cannotPrint`: why the page
// cannot be made at all ("The proposal text is 130 lines too long for the page."), which
// the proposal form refuses too. `overrun`: why its last lines print over what follows,
// which the form asks about and lets the user print all the same. Both empty when it fits.
struct PageFit {
    QString cannotPrint;
    QString overrun;
};
using PageMeasure = std::function<PageFit(const Proposal&)>;

// Why the proposal may not be kept, in plain words ("the payments add up to $1,850.00, not
// the price of $1,950.00"); empty when it may. Checks its number (0 for a new one, else 1
// to HighestNumber), its date, the customer's and the business's fields (lengths, no
// control characters but a line break in the name and the text), the price (present, not
// negative, at most largestAmount()), the plan (its count of payments: one or two for down
// and final, one in full, one to eight in a schedule; each dated and with
// an amount that is not negative, in date order and none before the proposal, adding up
// to the price to the cent), the status date (only for an accepted or declined proposal,
// not before the proposal), and the text (with `measure`, that its page can be made).
QString problemIn(const Proposal& proposal, const PageMeasure& measure = {});

// Why money received cannot be recorded against the proposal, given what was received
// before: the payment must be one of the plan, the day between the proposal's date and
// `today`, the amount more than nothing, and all received no more than the price. Empty
// when it can. More than is left of one payment is allowed (the customer paid ahead).
QString problemWithReceipt(const Proposal& proposal, const QList<Receipt>& earlier,
                           const Receipt& receipt, const QDate& today);

// True when the text holds a character no box takes: a control character (NUL, ESC ...),
// a tab aside (pasted, a box keeps it), and CR and LF aside where line breaks are allowed.
bool hasControlCharacters(const QString& text, bool lineBreaksAllowed);

} // namespace ProposalRules
