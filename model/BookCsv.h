#pragma once

#include "ProposalBook.h"
#include "ProposalRules.h"

#include <QByteArray>
#include <QDate>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The proposal book as a CSV file (RFC 4180: fields with a separator, a quote or a line
// break quoted, quotes doubled, lines ended by CR LF; a header row first), for a
// spreadsheet or an accountant, and read back in by an import.
//
// Written in UTF-8 with a byte-order mark, comma-separated, so that the common spreadsheets
// open accents right. A cell that a spreadsheet would take for a formula (it begins with
// = + - @, a tab or a carriage return) is written with an apostrophe before it, and read
// back without it. Read: UTF-8 with or without the mark, or Windows-1252 where the bytes
// are not UTF-8; separated by commas, semicolons or tabs, as the header row shows.
//
// One row a proposal: number, date, status (as the window shows it), status date, the
// customer's six fields, price, valid through, plan, payments ("2026-12-20 500.00;
// 2027-01-15 1000.00", "-" for a date or amount not given), body; then what a proposal needs to
// print its page again: the validity days, the money received ("2026-12-20 1 500.00": date,
// payment, amount), the page's locale and the business's eight fields; last what happened to
// it, one line each ("2026-12-20 reprint Duplicate", "2026-12-21 e-mail"). Dates are ISO
// dates, amounts plain decimals.
namespace BookCsv {

QStringList header();

// The whole book, by number, handed to `out` a part at a time as it is read; `today` decides
// which open proposals show as expired.
void exportBook(const ProposalBook& book, const QDate& today,
                const std::function<void(const QByteArray&)>& out);
QByteArray exportBook(const ProposalBook& book, const QDate& today);

// The CSV fields of each record, with its row (the header is row 1, as a spreadsheet numbers
// them) and the line of the file it starts on; quoted fields may hold separators, quotes
// and line breaks. False (and `error`) for a quote left open.
struct Record {
    int row = 0;
    int line = 0;
    QStringList fields;
};
bool records(const QString& text, QList<Record>& result, QString& error, QChar separator = u',');
// The same of a text read a part at a time: the records one by one, as few parts held as
// a record needs.
class RecordReader {
public:
    // Appends the next part of the text; false at the end.
    using More = std::function<bool(QString& text)>;
    RecordReader(More more, QChar separator);
    // The next record; false at the end, or for a quote left open (then `error`).
    bool next(Record& record, QString& error);

private:
    // A record from where the last ended, when what was read holds it whole (`complete`).
    bool readOne(Record& record, bool& complete, QString& error);
    More m_more;
    QChar m_separator;
    QString m_text;
    qsizetype m_at = 0;
    bool m_end = false;
    int m_line = 1;
    int m_row = 0;
};
// One field as written: neutralised for a spreadsheet, and quoted where it must be.
QString field(const QString& value, QChar separator = u',');
// A field as read: without the apostrophe that neutralised it.
QString valueOf(const QString& field);

// What an import read: the proposals in file order, each with its row in the file.
struct Parsed {
    QList<ImportedProposal> rows;
    QList<int> rowNumbers;
    QString error; // "row 7: ..." when the file cannot be read whole; then no rows
};
Parsed parse(const QByteArray& csv);

// The saved texts travel beside the proposals, in a file of their own named after the
// export: "Proposals.csv" keeps them in "Proposals - saved texts.csv" (name, text).
QString savedTextsPath(const QString& exportPath);
QByteArray exportTexts(const ProposalBook& book);

// What an import brings: the proposals' file, and the saved texts' file beside it if any.
struct ImportFiles {
    QByteArray proposals;
    std::optional<QByteArray> texts;
    QString textsPath; // for messages
};

// Reads the files and keeps every proposal and saved text in them, all or none, in one
// change: each proposal under its own number where that was never given in the book, else
// under the next one; a saved text under a name the book has not got (a name it has keeps
// the book's text). Every proposal must pass the book's rules (ProposalRules, its text
// measured on the page by `measure`), and its money received too. A file that cannot be
// read, a row that breaks a rule, or a proposal held twice (the same number twice, or the
// same date, customer, price and text as another row or as a kept proposal) is refused
// with a message naming the row and why, and the book stays as it was. A text the page
// cannot hold at all is refused, as the proposal form refuses it; one that runs past its
// room is imported and told, as the form lets the user print it after asking. A failure of
// the book itself is thrown.
struct ImportResult {
    QString refusal; // why nothing was imported; empty when it was
    int imported = 0;
    QList<QPair<int, int>> renumbered; // (number in the file, number given) where they differ
    int textsAdded = 0;
    QStringList textsKeptAsTheyWere; // names the book had with another text
    // Rows imported whose text runs past its room on the page ("row 4 (proposal 3): ..."),
    // as the proposal form would have asked about.
    QStringList warnings;
    BookChange change;
};
// The proposals' file is read a part at a time, twice (checked, then kept), never held whole.
ImportResult importInto(ProposalBook& book, QIODevice& proposals,
                        const std::optional<QByteArray>& texts, const QString& textsPath,
                        const ProposalRules::PageMeasure& measure = {});
ImportResult importInto(ProposalBook& book, const ImportFiles& files,
                        const ProposalRules::PageMeasure& measure = {});
// The saved texts' file beside an import's file at `path`, when there is one. A file that
// cannot be read is thrown.
std::optional<QByteArray> readTextsBeside(const QString& path);

// Writes the export to `path` and, when the book holds saved texts, their file beside it.
// A link at `path` is followed, as the user chose the place; a link at the texts' file,
// which the user did not name, is refused. Returns the texts' file, or nothing when there
// were none. A file that cannot be written is thrown.
std::optional<QString> writeExport(const ProposalBook& book, const QString& path,
                                   const QDate& today);

} // namespace BookCsv
