#pragma once

#include "ProposalBook.h"

#include <QAbstractTableModel>
#include <QList>
#include <QSortFilterProxyModel>
#include <vector>

// The book's proposals as table rows: number, date, customer, price, valid through, plan,
// status and the start of the proposal's text. SortRole gives each column's value as it
// sorts: numbers and dates as such, the price as money. Expired proposals are grey.
class ProposalTableModel : public QAbstractTableModel {
public:
    enum Column { Number, Date, Customer, Price, ValidThrough, Plan, Status, Text, ColumnCount };
    static constexpr int SortRole = Qt::UserRole + 1;

    explicit ProposalTableModel(QObject* parent = nullptr);

    void setProposals(QList<ProposalSummary> proposals);
    const ProposalSummary& proposalAt(int row) const { return m_proposals.at(row); }
    void removeProposalAt(int row);
    void setStatusAt(int row, ProposalStatus status, const QDate& on = {});
    int rowOfNumber(int number) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    // The keys of the columns that sort by something else than what the book holds, made
    // for every row the first time the table sorts by one of them: filling the table
    // costs nothing per row beyond the book's own list.
    struct SortKeys {
        QString customer; // the name on one line
        QString text;     // the start of the body on one line
        qint64 price = 0; // ten-thousandths; the lowest value when the text is not an amount
    };
    const SortKeys& sortKeysOf(int row) const;

    QList<ProposalSummary> m_proposals;
    mutable QList<SortKeys> m_sortKeys;
};

// Which proposals the table shows, by where they stand.
enum class ShowFilter { All, Open, ExpiringSoon, Accepted, Declined, Expired };
// True when the proposal belongs to the filter on `today`; expiring soon is open with its
// Valid Through within the coming seven days.
bool shows(ShowFilter filter, const ProposalSummary& proposal, const QDate& today);

// The table as the user sorts it, as the search text filters it, by the book's one search
// rule (ProposalSearch, prepared once per keystroke), and as the Show filter chooses.
class ProposalFilter : public QSortFilterProxyModel {
public:
    explicit ProposalFilter(ProposalTableModel* source, QObject* parent = nullptr);
    void setSearchText(const QString& text);
    void setShowFilter(ShowFilter filter);
    ShowFilter showFilter() const { return m_show; }
    QString searchText() const { return m_search.text(); }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    // Which rows the search finds by their text, one flag a row of the source; typing on
    // tests again only the rows found before. Emptied when the source's rows change.
    void findByText(const ProposalSearch& earlier);

    ProposalTableModel* m_source;
    ProposalSearch m_search;
    std::vector<char> m_foundByText;
    ShowFilter m_show = ShowFilter::All;
};
