#pragma once

#include "Proposal.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QSqlQuery;

// The proposal book's tables and columns, named once: the schema, every insert, every
// select and the upgrade of an older book are made from these lists.
namespace BookSchema {

// The version of the tables below, kept in the book's book_schema table.
constexpr int Version = 2;

// One column of the proposals table: its name, its SQL type, and how a proposal's value
// goes into it and comes out of it.
struct ProposalColumn {
    QString name;
    QString type;
    std::function<QVariant(const Proposal&)> write;
    std::function<void(Proposal&, const QVariant&)> read;
    bool listed = true; // read for the book's list of proposals
};
const QList<ProposalColumn>& proposalColumns();

// The statements that make an empty book, in order.
QStringList createStatements();
// The indexes that only make reading faster, made where a book lacks them (a book made
// before one was added gets it at its next opening for writing).
QStringList laterIndexStatements();
// The tables a whole book has.
QStringList tableNames();

// Which columns: all of them, those the book's list shows (without the business, which
// every proposal repeats), those without the proposal's text as well, or (Table) without
// the customer's address too.
// Table: what a table of proposals shows, without the customer's address either.
enum class Listing { All, Listed, ListedWithoutText, Table };
// "number, made_on, status, ...": the proposal columns of a listing, and as many "?" as
// there are columns.
QString proposalColumnList(Listing listing = Listing::All);
QString placeholders(int count);

// A proposal from a row that holds the columns of proposalColumnList(listing) from `first`
// on.
Proposal proposalFrom(const QSqlQuery& row, int first, Listing listing = Listing::All);
// The same from the columns' values in the order of proposalColumnList(listing), into a
// proposal that is reused from row to row.
void readProposal(Proposal& proposal, const std::function<QVariant(int column)>& value,
                  Listing listing);

// Values as the book holds them: ISO dates, whole cents; none as NULL.
QVariant dateValue(const QDate& date);
QDate dateFrom(const QVariant& value);
QVariant centsValue(const std::optional<Currency>& amount);
std::optional<Currency> amountFrom(const QVariant& value);

// One query that sums up what a book holds (its proposals by number and revision, its
// payments, its last number given) into one row: two books in step give the same row,
// and a row removed or changed by hand shows. `prefix` names the database ("main.").
QString contentSignatureQuery(const QString& prefix);

} // namespace BookSchema
