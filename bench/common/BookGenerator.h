#pragma once

#include "Proposal.h"

#include <QString>

// Makes a realistic proposal book for the benchmarks: customers who come back (one in four
// proposals is for a customer seen before), dates spread over the years before 2026-12-15,
// bodies of 200 to 4,000 characters (1,600 on average) in a contractor's words, every plan
// and every status, prices from a few hundred to tens of thousands. The book is made by
// the program's own book (its tables and column map), filled in one transaction, and its
// copy in Backup written whole, so that opening it finds book and copy in step.
struct GeneratedBook {
    int proposals = 0;
    int customers = 0;
    double averageBodyLength = 0;
    qint64 bytes = 0;
};
GeneratedBook generateBook(const QString& path, const QString& backupPath, int proposals,
                           int years = 10);

// A proposal of the usual size: a body of some 900 characters and two payments.
Proposal typicalProposal();
