#pragma once

#include "ProposalBook.h"

#include <QList>
#include <QString>

// Proposals for the book's tests, and ways to look at a book without changing it.
namespace BookSamples {

Proposal downAndFinal();
Proposal inFull();
Proposal eightPayments();
Proposal nonLatin();
Proposal emptySlot();

// Every proposal of the book file, whole, read without changing any file.
QList<Proposal> everyProposal(const QString& path);
// The numbers of the proposals in the book file, read the same way.
QList<int> numbersIn(const QString& path);

// Writes a sound SQLite file that is not a proposal book.
void writeForeignDatabase(const QString& path);

} // namespace BookSamples
