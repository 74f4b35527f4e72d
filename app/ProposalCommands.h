#pragma once

#include <QString>

// The proposal book from the command line, without a window and without the
// single-instance lock: the book is read only, and nothing in the data folder changes.
// Each answers with the exit code: 0 when done, 1 when it failed, with the reason on
// standard error. The data folder is the one the windows would use.

// The book as tab-separated lines on standard output: number, date (yyyy-mm-dd),
// customer, price as a plain decimal ("4850.00"), status.
int listProposals();

// Proposal `number` as a PDF file at `pdfPath`: the page as printed, titled
// "Proposal N - Customer", with the business name as its author.
int writeProposalPdf(int number, const QString& pdfPath);
