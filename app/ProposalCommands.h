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

// Marks proposal `number` accepted or declined (dated today) or open again, and says what
// changed on standard output ("Proposal 6: declined (was accepted)"). Changes the book, so
// it is refused while the program runs on the data folder.
int markProposal(int number, const QString& word);

// The payments still due on accepted proposals, by due date, tab-separated: due date
// (yyyy-mm-dd), number, customer, amount left as a plain decimal, days overdue (negative for
// the days until a payment not yet due), currency.
int listPaymentsDue();

// The book as a CSV file (BookCsv.h); a file there is replaced whole.
int exportBook(const QString& path);

// The proposals of a CSV file into the book, all or none (BookCsv.h). Changes the book, so
// it is refused while the program runs on the data folder.
int importBook(const QString& path);

// Sets the office book up on the server that Larkspan.ini names (its tables, indexes and
// numbers), or brings one of an earlier Larkspan up to date: the work of the database's
// owner, which using the book never does. Says what was done on standard output.
int setUpOfficeBook();
