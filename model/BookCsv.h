#pragma once

#include "ProposalBook.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The proposal book as a CSV file (RFC 4180: comma-separated, fields with a comma, a quote
// or a line break quoted, quotes doubled, lines ended by CR LF; UTF-8, a header row first),
// for a spreadsheet or an accountant, and read back in by an import.
//
// One row a proposal: number, date, status (as the window shows it), status date, the
// customer's six fields, price, valid through, plan, payments ("2026-12-20 500.00;
// 2027-01-15 1000.00", "-" for a date or amount not given), body; then what a proposal needs to
// print its page again: the validity days, the money received ("2026-12-20 1 500.00": date,
// payment, amount), the page's locale and the business's eight fields. Dates are ISO dates, amounts
// plain decimals.
namespace BookCsv {

QStringList header();

// The whole book, by number; `today` decides which open proposals show as expired.
QByteArray exportBook(const ProposalBook& book, const QDate& today);

// What an import read: the proposals in file order, each with the line it starts on.
struct Parsed {
    QList<ImportedProposal> rows;
    QList<int> lines;
    QString error; // "line 7: ..." when the file cannot be read whole; then no rows
};
Parsed parse(const QByteArray& csv);

// Reads the file and keeps every proposal in it, all or none: each under its own number
// where the book has it free, else under the next one. A file that cannot be read, or that
// holds a proposal twice (the same number twice, or the same date, customer, price and text
// as another row or as a kept proposal), is refused with a message naming the line, and
// the book stays as it was. A failure of the book itself is thrown.
struct ImportResult {
    QString refusal; // why nothing was imported; empty when it was
    int imported = 0;
    QList<QPair<int, int>> renumbered; // (number in the file, number given) where they differ
    BookChange change;
};
ImportResult importInto(ProposalBook& book, const QByteArray& csv);

// The CSV fields of each record, with the line each starts on; quoted fields may hold
// commas, quotes and line breaks. False (and `error`) for a quote left open.
struct Record {
    int line = 0;
    QStringList fields;
};
bool records(const QString& text, QList<Record>& result, QString& error);
QString field(const QString& value); // one field, quoted where it must be

// The saved texts travel beside the proposals, in a file of their own named after the
// export: "Proposals.csv" keeps them in "Proposals - saved texts.csv" (name, text).
QString savedTextsPath(const QString& exportPath);
QByteArray exportTexts(const ProposalBook& book);

// Writes the export to `path` and, when the book holds saved texts, their file beside it;
// a link at either name is followed, as the user chose the place. Returns the texts'
// file, or nothing when there were none. A file that cannot be written is thrown.
std::optional<QString> writeExport(const ProposalBook& book, const QString& path,
                                   const QDate& today);

// Adds the texts of the file beside an imported export, when there is one: a name the book
// has not got is added, a name it has keeps the book's text. Nothing is added from a file
// that cannot be read whole; `refusal` says why.
struct TextsResult {
    QString refusal;
    int added = 0;
    QStringList keptAsTheyWere; // names the book had with another text
    BookChange copyFailure;     // the last change the Backup copy could not take
};
TextsResult importTextsBeside(ProposalBook& book, const QString& exportPath);

} // namespace BookCsv
