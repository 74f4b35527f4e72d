/*
 * Describes the book's tables as data and turns proposals into rows and back. One ordered list of
 * columns, each with a function that writes its value and one that reads it, gives the table
 * definition, the select lists and both readers. The select lists and the readers pass it through
 * the same filter, so a select and its reader must be given the same Listing, or values land in
 * the wrong fields. Dates and amounts go through pairs of functions in which a missing value is
 * NULL. Nothing here runs a statement: the caller executes the texts, those for a new book in the
 * order given.
 */
#include "BookSchema.h"

#include <QSqlQuery>

namespace BookSchema {

namespace {

// Year first and zero-filled, so that the texts in a column sort in the order of the dates.
const char* const IsoDate = "yyyy-MM-dd";

QVariant text(const QString& value) {
    return value;
}

// A text column holding one field of the proposal.
ProposalColumn textColumn(const char* name, QString Proposal::*field, bool listed = true) {
    // The member pointer is captured by value, because the two functions live on in the static
    // list after this call has returned. A NULL in the book reads as an empty text.
    return {
        QLatin1String(name), QStringLiteral("TEXT"),
        [field](const Proposal& proposal) { return text(proposal.*field); },
        [field](Proposal& proposal, const QVariant& value) { proposal.*field = value.toString(); },
        listed};
}

// A text column inside one of the proposal's blocks: the first member pointer leads to the block,
// the second to the field in it. `listed` has no default here, so each call says whether the
// book's list reads the column.
template <typename Block>
ProposalColumn blockColumn(const char* name, Block Proposal::*block, QString Block::*field,
                           bool listed) {
    return {QLatin1String(name), QStringLiteral("TEXT"),
            [block, field](const Proposal& proposal) { return text(proposal.*block.*field); },
            [block, field](Proposal& proposal, const QVariant& value) {
                proposal.*block.*field = value.toString();
            },
            listed};
}

// The order here is the order of the columns in a new table and of the values in every select and
// insert made from the list. The number must stay first, because createStatements() puts the
// revision right after it. The revision itself is not in this list, so a statement that needs it
// has to name it.
QList<ProposalColumn> makeProposalColumns() {
    QList<ProposalColumn> columns;
    columns << ProposalColumn{
        QStringLiteral("number"), QStringLiteral("INTEGER PRIMARY KEY"),
        [](const Proposal& proposal) { return QVariant(proposal.number); },
        [](Proposal& proposal, const QVariant& value) { proposal.number = value.toInt(); }};
    columns << ProposalColumn{
        QStringLiteral("made_on"), QStringLiteral("TEXT"),
        [](const Proposal& proposal) { return dateValue(proposal.date); },
        [](Proposal& proposal, const QVariant& value) { proposal.date = dateFrom(value); }};
    columns << ProposalColumn{
        QStringLiteral("status"), QStringLiteral("TEXT NOT NULL"),
        [](const Proposal& proposal) { return QVariant(statusName(proposal.status)); },
        [](Proposal& proposal, const QVariant& value) {
            // A name that statusFromName() does not know reads as NotPrinted instead of failing
            // the row; saving the proposal afterwards writes that status.
            proposal.status = statusFromName(value.toString()).value_or(ProposalStatus::NotPrinted);
        }};
    columns << ProposalColumn{
        QStringLiteral("status_on"), QStringLiteral("TEXT"),
        [](const Proposal& proposal) { return dateValue(proposal.statusDate); },
        [](Proposal& proposal, const QVariant& value) { proposal.statusDate = dateFrom(value); }};
    columns << textColumn("locale", &Proposal::locale);
    // A proposal read with a Listing other than All leaves its business block untouched. Writing a
    // newly made one back through the whole list would therefore replace the stored business with
    // the defaults.
    const bool notListed = false;
    columns << blockColumn("business_name", &Proposal::business, &BusinessBlock::name, notListed)
            << blockColumn("business_address1", &Proposal::business, &BusinessBlock::address1,
                           notListed)
            << blockColumn("business_address2", &Proposal::business, &BusinessBlock::address2,
                           notListed)
            << blockColumn("business_city", &Proposal::business, &BusinessBlock::city, notListed)
            << blockColumn("business_state", &Proposal::business, &BusinessBlock::state, notListed)
            << blockColumn("business_zip", &Proposal::business, &BusinessBlock::zip, notListed)
            << blockColumn("business_phone", &Proposal::business, &BusinessBlock::phone, notListed)
            << blockColumn("business_fax", &Proposal::business, &BusinessBlock::fax, notListed);
    columns << blockColumn("customer_name", &Proposal::customer, &CustomerBlock::name, true)
            << blockColumn("customer_street", &Proposal::customer, &CustomerBlock::street, true)
            << blockColumn("customer_city", &Proposal::customer, &CustomerBlock::city, true)
            << blockColumn("customer_state", &Proposal::customer, &CustomerBlock::state, true)
            << blockColumn("customer_zip", &Proposal::customer, &CustomerBlock::zip, true)
            << blockColumn("customer_telephone", &Proposal::customer, &CustomerBlock::telephone,
                           true);
    columns << textColumn("body", &Proposal::body);
    // Whole cents in an integer column, so that sums made in SQL stay exact.
    columns << ProposalColumn{
        QStringLiteral("price_cents"), QStringLiteral("BIGINT"),
        [](const Proposal& proposal) { return centsValue(proposal.price); },
        [](Proposal& proposal, const QVariant& value) { proposal.price = amountFrom(value); }};
    columns << textColumn("validity_days", &Proposal::validityDays);
    columns << ProposalColumn{
        QStringLiteral("plan"), QStringLiteral("TEXT NOT NULL"),
        [](const Proposal& proposal) { return QVariant(planName(proposal.plan)); },
        [](Proposal& proposal, const QVariant& value) {
            proposal.plan = planFromName(value.toString()).value_or(PaymentPlan::DownAndFinal);
        }};
    return columns;
}

} // namespace

// Built at the first call; other threads that call meanwhile wait for it. The reference stays good
// until the program ends.
const QList<ProposalColumn>& proposalColumns() {
    static const QList<ProposalColumn> columns = makeProposalColumns();
    return columns;
}

// The proposals table begins "number INTEGER PRIMARY KEY, revision INTEGER NOT NULL, made_on
// TEXT". Tables come before the rows and indexes that need them. The CREATE TABLE statements fail
// where a table of that name exists, which is why the upgrade renames the old proposals and
// payments first.
QStringList createStatements() {
    QStringList definitions;
    for (const ProposalColumn& column : proposalColumns())
        definitions << column.name + u' ' + column.type;
    // The revision counts the changes of one proposal, so that two books can be compared.
    definitions.insert(1, QStringLiteral("revision INTEGER NOT NULL"));
    // book_schema and book_numbers get their one row here. The upgrade updates last_given and
    // relies on that row being there; starting from 0, the first proposal gets number 1.
    QStringList statements{
        QStringLiteral("CREATE TABLE book_schema (version INTEGER NOT NULL)"),
        QStringLiteral("INSERT INTO book_schema (version) VALUES (%1)").arg(Version),
        // The highest number ever given: the next proposal gets the one after it, also
        // when the last ones were deleted.
        QStringLiteral("CREATE TABLE book_numbers (last_given INTEGER NOT NULL)"),
        QStringLiteral("INSERT INTO book_numbers (last_given) VALUES (0)"),
        QStringLiteral("CREATE TABLE proposals (%1)").arg(definitions.join(QStringLiteral(", "))),
        QStringLiteral("CREATE INDEX proposals_revision ON proposals (number, revision)"),
        // Covers the payments due: the accepted proposals with their customer and locale.
        QStringLiteral("CREATE INDEX proposals_status ON proposals (status, number, customer_name,"
                       " locale)"),
        QStringLiteral("CREATE TABLE payments (number INTEGER NOT NULL, slot INTEGER NOT NULL,"
                       " due_on TEXT, amount_cents BIGINT, PRIMARY KEY (number, slot))"),
        // What happened to a proposal after it was made: reprints, e-mails.
        QStringLiteral("CREATE TABLE proposal_events (number INTEGER NOT NULL, seq INTEGER NOT "
                       "NULL, kind TEXT NOT NULL, happened_on TEXT, detail TEXT,"
                       " PRIMARY KEY (number, seq))"),
        // Money received against the payments of an accepted proposal.
        QStringLiteral("CREATE TABLE receipts (number INTEGER NOT NULL, seq INTEGER NOT NULL,"
                       " slot INTEGER NOT NULL, received_on TEXT NOT NULL, amount_cents BIGINT "
                       "NOT NULL, PRIMARY KEY (number, seq))"),
        // Texts kept for reuse in the body of a proposal.
        QStringLiteral("CREATE TABLE saved_texts (name TEXT PRIMARY KEY, body TEXT NOT NULL,"
                       " revision INTEGER NOT NULL)"),
    };
    return statements + laterIndexStatements();
}

// IF NOT EXISTS lets these run again on a book that has them, but it also leaves an index of the
// same name as it is. A change to the listed columns does not reach a proposals_listing index made
// earlier.
QStringList laterIndexStatements() {
    return {
        // Each customer's newest proposal, for the customers offered in Customer Entry,
        // without reading the proposals' texts.
        QStringLiteral("CREATE INDEX IF NOT EXISTS proposals_customer ON proposals "
                       "(customer_name, number)"),
        // The list of proposals without their texts: a proposal's columns after its text
        // are otherwise reached only through the whole text, page by page.
        QStringLiteral("CREATE INDEX IF NOT EXISTS proposals_listing ON proposals (%1)")
            .arg(proposalColumnList(Listing::ListedWithoutText)),
    };
}

// Written out by hand, apart from createStatements(): a table added there has to be added here
// too.
QStringList tableNames() {
    return {QStringLiteral("book_schema"),     QStringLiteral("book_numbers"),
            QStringLiteral("proposals"),       QStringLiteral("payments"),
            QStringLiteral("proposal_events"), QStringLiteral("receipts"),
            QStringLiteral("saved_texts")};
}

namespace {
// Each listing is a part of the one before it: Listed drops the business, ListedWithoutText also
// the body, Table also the customer's street, city, state and zip.
bool isIn(const ProposalColumn& column, Listing listing) {
    switch (listing) {
    case Listing::All:
        return true;
    case Listing::Listed:
        return column.listed;
    // Exactly the columns of the proposals_listing index, so a select of these, or of the fewer in
    // Table, can be answered from the index alone.
    case Listing::ListedWithoutText:
        return column.listed && column.name != QLatin1String("body");
    case Listing::Table:
        return column.listed && column.name != QLatin1String("body") &&
               column.name != QLatin1String("customer_street") &&
               column.name != QLatin1String("customer_city") &&
               column.name != QLatin1String("customer_state") &&
               column.name != QLatin1String("customer_zip");
    }
    return true;
}
} // namespace

// For Table this gives "number, made_on, status, status_on, locale, customer_name,
// customer_telephone, price_cents, validity_days, plan".
QString proposalColumnList(Listing listing) {
    QStringList names;
    for (const ProposalColumn& column : proposalColumns())
        if (isIn(column, listing))
            names << column.name;
    return names.join(QStringLiteral(", "));
}

// 3 gives "?, ?, ?"; a count of 0 or less gives an empty text.
QString placeholders(int count) {
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

// Fields outside the listing keep the defaults of a new Proposal, and the payments are not read
// here, as they have a table of their own.
Proposal proposalFrom(const QSqlQuery& row, int first, Listing listing) {
    Proposal proposal;
    // Moves on only for columns in the listing, so it counts places in the row, not in
    // proposalColumns(). With "revision, " selected ahead of the list, `first` is 1.
    int at = first;
    for (const ProposalColumn& column : proposalColumns())
        if (isIn(column, listing))
            column.read(proposal, row.value(at++));
    return proposal;
}

// Only the listing's fields are overwritten. Whatever else the reused proposal holds, such as its
// body or payments, stays from earlier and must not be taken for this row's.
void readProposal(Proposal& proposal, const std::function<QVariant(int column)>& value,
                  Listing listing) {
    int at = 0;
    for (const ProposalColumn& column : proposalColumns())
        if (isIn(column, listing))
            column.read(proposal, value(at++));
}

// An invalid date becomes a null value that still has the text type, so it is bound as NULL.
QVariant dateValue(const QDate& date) {
    return date.isValid() ? QVariant(date.toString(QLatin1String(IsoDate)))
                          : QVariant(QMetaType::fromType<QString>());
}

QDate dateFrom(const QVariant& value) {
    if (value.isNull())
        return {};
    // "2026-12-15", read by hand: a format string costs more than the row's other columns.
    const QString text = value.toString();
    // Text of another shape goes through the slower format reading, which gives an invalid date
    // when it does not fit.
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-')
        return QDate::fromString(text, QLatin1String(IsoDate));
    // Characters 0 to 3 give 2026, 5 and 6 give 12, 8 and 9 give 15. A day that does not exist, as
    // in "2026-02-30", makes QDate invalid by itself; the flags catch parts that are not numbers.
    bool yearOk = false, monthOk = false, dayOk = false;
    const QDate date(QStringView(text).left(4).toInt(&yearOk),
                     QStringView(text).mid(5, 2).toInt(&monthOk),
                     QStringView(text).mid(8, 2).toInt(&dayOk));
    return yearOk && monthOk && dayOk ? date : QDate();
}

// No amount and an amount of zero stay apart: the first is NULL, the second 0, and amountFrom()
// keeps the difference.
QVariant centsValue(const std::optional<Currency>& amount) {
    return amount ? QVariant(qlonglong(amount->cents()))
                  : QVariant(QMetaType::fromType<qlonglong>());
}

std::optional<Currency> amountFrom(const QVariant& value) {
    if (value.isNull())
        return std::nullopt;
    return Currency::fromCents(value.toLongLong());
}

// Multiplying by the revision ties a change to its proposal: number 3 at revision 2 and number 5
// at revision 1 give 11, and a change to number 5 makes it 16, while the count and the sum of
// numbers stay 2 and 8. The sums use coalesce because SQL's sum over no rows is NULL. The prefix
// goes into the SQL as it stands, with its dot.
QString contentSignatureQuery(const QString& prefix) {
    return QStringLiteral("SELECT (SELECT count(*) FROM %1proposals),"
                          " (SELECT coalesce(sum(number), 0) FROM %1proposals),"
                          " (SELECT coalesce(sum(number * revision), 0) FROM %1proposals),"
                          " (SELECT count(*) FROM %1payments),"
                          " (SELECT coalesce(sum(amount_cents), 0) FROM %1payments),"
                          " (SELECT count(*) FROM %1proposal_events),"
                          " (SELECT count(*) FROM %1receipts),"
                          " (SELECT coalesce(sum(amount_cents), 0) FROM %1receipts),"
                          " (SELECT count(*) FROM %1saved_texts),"
                          " (SELECT coalesce(sum(revision), 0) FROM %1saved_texts),"
                          " (SELECT max(last_given) FROM %1book_numbers)")
        .arg(prefix);
}

} // namespace BookSchema
