/*
 * Feeds the proposals to a table view and narrows them by search text and Show filter. The model
 * answers display requests straight from its list, but makes the sort keys for customer, price and
 * text in one go and keeps them until the list is replaced. The filter lies over the model as a
 * proxy: setSearchText() tests the text ahead and leaves one flag a source row, which
 * filterAcceptsRow() then combines with the Show filter and the match by value. Keys and flags are
 * both addressed by source row, so they must be dropped or shifted whenever rows change.
 */
#include "ProposalTableModel.h"

#include "DateText.h"
#include "Desktop.h"
#include "FollowUpColours.h"

#include <QGuiApplication>
#include <limits>

namespace {
// Plans and statuses as the table shows them: the book's names with a capital.
QString shownName(const QString& name) {
    // The empty check has to come first, because at(0) may not be called on an empty string.
    return name.isEmpty() ? name : name.at(0).toUpper() + name.mid(1);
}
} // namespace

ProposalTableModel::ProposalTableModel(QObject* parent) : QAbstractTableModel(parent) {}

namespace {
// The pair \r\n is replaced first so that it gives one space; taken singly, its two characters
// would give two.
QString oneLine(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\n', u' ');
    text.replace(u'\r', u' ');
    return text;
}
QString dateText(const QDate& date) {
    return date.isValid() ? shortDateText(date) : QString();
}
// As much of the body as a row can show: enough to tell forty proposals for one customer
// apart. The opening lines that every proposal begins with tell nothing apart, and are left
// out where the text still begins with them.
QString startOfText(const QString& body) {
    // Twenty characters more than shown are taken because simplified() trims the ends and closes
    // up runs of white space; left() then cuts back to 160. A stretch that loses more than twenty
    // that way comes out shorter than 160.
    constexpr qsizetype Shown = 160;
    const QString& opening = InitialBodyText();
    const qsizetype from = body.startsWith(opening) ? opening.size() : 0;
    return oneLine(body.mid(from, Shown + 20)).simplified().left(Shown);
}
} // namespace

// An empty key list beside a filled proposal list means "not made yet", and all rows are then made
// at once. Whatever changes m_proposals must therefore clear the keys or shift them in step, or a
// row would sort by another proposal's key.
const ProposalTableModel::SortKeys& ProposalTableModel::sortKeysOf(int row) const {
    if (m_sortKeys.isEmpty() && !m_proposals.isEmpty()) {
        m_sortKeys.reserve(m_proposals.size());
        for (const ProposalSummary& proposal : m_proposals) {
            // A proposal without a price sorts before every amount.
            m_sortKeys.append(
                {oneLine(proposal.customer.name), startOfText(proposal.body),
                 proposal.price ? proposal.price->raw() : std::numeric_limits<qint64>::min()});
        }
    }
    return m_sortKeys.at(row);
}

void ProposalTableModel::setProposals(QList<ProposalSummary> proposals) {
    beginResetModel();
    m_proposals = std::move(proposals);
    // Cleared before endResetModel(), since whoever hears that signal may sort at once and would
    // read the keys of the old rows.
    m_sortKeys.clear();
    endResetModel();
}

void ProposalTableModel::removeProposalAt(int row) {
    beginRemoveRows({}, row, row);
    m_proposals.removeAt(row);
    // Taking out the one key keeps the others lined up with their rows, so that a removal does not
    // make them all again. Keys not yet made need nothing.
    if (!m_sortKeys.isEmpty())
        m_sortKeys.removeAt(row);
    endRemoveRows();
}

void ProposalTableModel::setStatusAt(int row, ProposalStatus status, const QDate& on) {
    // Neither the status nor its date is part of the sort keys, so these can stay as they are.
    m_proposals[row].status = status;
    m_proposals[row].statusDate = on;
    emit dataChanged(index(row, Status), index(row, Status));
}

// Gives -1 when no row has the number; check for that before passing the result to the methods
// that take a row, which do not test it.
int ProposalTableModel::rowOfNumber(int number) const {
    for (int row = 0; row < m_proposals.size(); ++row)
        if (m_proposals[row].number == number)
            return row;
    return -1;
}

int ProposalTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_proposals.size());
}

int ProposalTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ProposalTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_proposals.size())
        return {};
    const ProposalSummary& proposal = m_proposals[index.row()];
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case Number:
            return proposal.number;
        case Date:
            return dateText(proposal.date);
        case Customer:
            return oneLine(proposal.customer.name);
        case Price:
            return proposal.priceText();
        case ValidThrough:
            return dateText(proposal.validThrough);
        case Plan:
            return shownName(planName(proposal.plan));
        case Status:
            // The standing is worked out against Today() at each request and not stored, so the
            // table holds no copy that could go stale when the day changes.
            return shownName(followUpName(proposal.followUp(Today())));
        case Text:
            return startOfText(proposal.body);
        }
    } else if (role == SortRole) {
        switch (index.column()) {
        case Number:
            return proposal.number;
        case Date:
            return proposal.date;
        case Customer:
            return sortKeysOf(index.row()).customer;
        case Price:
            return sortKeysOf(index.row()).price;
        case ValidThrough:
            return proposal.validThrough;
        // Plan and status sort by the order of their enumerators, not by the names shown:
        // reordering either enum changes how the table sorts.
        case Plan:
            return int(proposal.plan);
        case Status:
            return int(proposal.followUp(Today()));
        case Text:
            return sortKeysOf(index.row()).text;
        }
    } else if (role == Qt::ForegroundRole) {
        // The whole row in its status's colour.
        if (const std::optional<QColor> colour =
                followUpColour(proposal.followUp(Today()), QGuiApplication::palette()))
            return *colour;
    } else if (role == Qt::TextAlignmentRole) {
        if (index.column() == Number || index.column() == Price)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

QVariant ProposalTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // Titles stand in the order of the Column enumerators. A column added there without a title
    // here would leave a null entry at the end and shift nothing into place.
    static const char* const titles[ColumnCount] = {"No.",           "Date", "Customer", "Price",
                                                    "Valid Through", "Plan", "Status",   "Text"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(titles[section])
                                                 : QVariant();
}

ProposalFilter::ProposalFilter(ProposalTableModel* source, QObject* parent)
    : QSortFilterProxyModel(parent), m_source(source) {
    setSourceModel(source);
    setSortRole(ProposalTableModel::SortRole);
    setSortCaseSensitivity(Qt::CaseInsensitive);
    setSortLocaleAware(true);
    // The flags go by row number, so after rows come or go they would speak for other proposals.
    // Once emptied, they are made afresh by the next change of the search text.
    const auto forget = [this] { m_foundByText.clear(); };
    connect(source, &QAbstractItemModel::modelReset, this, forget);
    connect(source, &QAbstractItemModel::rowsRemoved, this, forget);
    connect(source, &QAbstractItemModel::rowsInserted, this, forget);
}

void ProposalFilter::setSearchText(const QString& text) {
    if (text == m_search.text())
        return;
    // findByText() needs the earlier search to tell whether the new one narrows it, and must run
    // before invalidateRowsFilter(), which has the rows judged again by the flags.
    const ProposalSearch earlier = std::exchange(m_search, ProposalSearch(text));
    findByText(earlier);
    invalidateRowsFilter();
}

void ProposalFilter::findByText(const ProposalSearch& earlier) {
    const int rows = m_source->rowCount();
    if (m_search.isEmpty()) {
        m_foundByText.clear();
        return;
    }
    // Rows the earlier search missed can be skipped only if the new one narrows it and the flags
    // still fit the rows. With 500 rows of which 12 were found, a narrowing search tests 12; any
    // other sets all 500 flags to 1 and tests every row.
    const bool narrowing = m_search.narrows(earlier) && m_foundByText.size() == size_t(rows);
    if (!narrowing)
        m_foundByText.assign(size_t(rows), 1);
    for (int row = 0; row < rows; ++row)
        if (m_foundByText[size_t(row)])
            m_foundByText[size_t(row)] = m_search.matchesByText(m_source->proposalAt(row));
}

void ProposalFilter::setShowFilter(ShowFilter filter) {
    if (filter == m_show)
        return;
    m_show = filter;
    invalidateRowsFilter();
}

bool ProposalFilter::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    const ProposalSummary& proposal = m_source->proposalAt(sourceRow);
    if (!shows(m_show, proposal, Today()))
        return false;
    if (m_search.isEmpty())
        return true;
    // Rows changed since the text was tested: the rule itself answers.
    if (m_foundByText.size() != size_t(m_source->rowCount()))
        return m_search.matches(proposal);
    // The flags cover the text alone, so a row that they rule out still gets its chance by value.
    return m_foundByText[size_t(sourceRow)] || m_search.matchesByValue(proposal);
}

bool shows(ShowFilter filter, const ProposalSummary& proposal, const QDate& today) {
    const FollowUp followUp = proposal.followUp(today);
    switch (filter) {
    case ShowFilter::All:
        return true;
    case ShowFilter::Open:
        return followUp == FollowUp::Open;
    case ShowFilter::ExpiringSoon:
        // With today the 10th, the 17th still counts and the 18th does not. The validity test
        // matters because an invalid QDate compares as earlier than any real one and would pass as
        // expiring.
        return followUp == FollowUp::Open && proposal.validThrough.isValid() &&
               proposal.validThrough <= today.addDays(7);
    case ShowFilter::Accepted:
        return followUp == FollowUp::Accepted;
    case ShowFilter::Declined:
        return followUp == FollowUp::Declined;
    case ShowFilter::Expired:
        return followUp == FollowUp::Expired;
    }
    return true;
}
