#pragma once

#include "ProposalBook.h"
#include "ProposalTextIndex.h"

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QTimer>
#include <functional>
#include <vector>

// One proposal as the table keeps it: what its columns show and sort by, small, so that a
// book of a hundred thousand proposals fits. The customer's address and the proposal's
// text stay in the book: the text is read for the rows on screen, and the search has an
// index of its own.
class ProposalRow {
public:
    static ProposalRow of(const Proposal& proposal, quint16 locale);
    static ProposalRow of(const ProposalSummary& proposal, quint16 locale);

    int number = 0;
    PaymentPlan plan = PaymentPlan::DownAndFinal;
    ProposalStatus status = ProposalStatus::NotPrinted;
    quint16 locale = 0; // the model's list of locales

    QDate date() const { return dayOf(m_date); }
    QDate validThrough() const { return dayOf(m_validThrough); }
    QDate statusDate() const { return dayOf(m_statusDate); }
    void setStatus(ProposalStatus to, const QDate& on);
    std::optional<Currency> price() const;
    QStringView customerName() const { return QStringView(m_nameAndTelephone).left(m_nameLength); }
    QStringView telephone() const { return QStringView(m_nameAndTelephone).mid(m_nameLength); }
    FollowUp followUp(const QDate& today) const {
        return followUpOf(status, validThrough(), today);
    }

private:
    static constexpr qint32 NoDay = std::numeric_limits<qint32>::min();
    static qint32 dayNumber(const QDate& date) {
        return date.isValid() ? qint32(date.toJulianDay()) : NoDay;
    }
    static QDate dayOf(qint32 day) { return day == NoDay ? QDate() : QDate::fromJulianDay(day); }
    static ProposalRow made(int number, PaymentPlan plan, ProposalStatus status, quint16 locale,
                            const QDate& date, const QDate& validThrough, const QDate& statusDate,
                            const std::optional<Currency>& price, const QString& name,
                            const QString& telephone);

    qint32 m_date = NoDay;
    qint32 m_validThrough = NoDay;
    qint32 m_statusDate = NoDay;
    bool m_hasPrice = false;
    qint64 m_price = 0; // ten-thousandths
    quint16 m_nameLength = 0;
    QString m_nameAndTelephone;
};

// The book's proposals as table rows: number, date, customer, price, valid through, plan,
// status and the start of the proposal's text, in the order the table shows them. The rows
// sort themselves, by their own values: numbers and dates as such, the price as money,
// names and texts as the user's language orders them, without case; rows alike keep the
// order of their numbers. Expired proposals are grey.
class ProposalTableModel : public QAbstractTableModel {
public:
    enum Column { Number, Date, Customer, Price, ValidThrough, Plan, Status, Text, ColumnCount };

    // `book` is the book the rows were read from, or nullptr when it is no longer in use:
    // the texts are read from it.
    explicit ProposalTableModel(std::function<ProposalBook*()> book, QObject* parent = nullptr);

    // Reads the book's proposals, their texts left in the book; a failure is thrown and
    // leaves the table empty. Sorted by number, a large book's first rows are read at once
    // and the rest while the window waits (rowsInserted tells of them).
    void read(const ProposalBook& book);
    // The rest of the rows read now.
    void readAll();
    bool isReadingRest() const { return m_readingRest; }
    // No rows: the book could not be read.
    void clear();
    const ProposalRow& proposalAt(int row) const { return m_rows.at(size_t(row)); }
    void removeProposalAt(int row);
    void setStatusAt(int row, ProposalStatus status, const QDate& on = {});
    int rowOfNumber(int number) const;
    // The proposals of these numbers read again from the book (another estimator changed,
    // kept or deleted them), each row staying the one it was; false, with nothing done,
    // while the rest of the book is still to be read (the whole list is read again then).
    // A failure is thrown.
    bool readAgain(const ProposalBook& book, const QList<int>& numbers);
    // The price as the proposal's page shows it, "$1,500.00" or "1.500,00 €".
    QString priceText(const ProposalRow& row) const;
    ProposalBook* book() const { return m_book(); }
    // Puts the rows in the column's order (the statuses as they stand on `today`).
    void sortBy(int column, Qt::SortOrder order, const QDate& today);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    quint16 localeIndex(const QString& locale);
    // The start of the row's text as the Text column shows it, read from the book when it
    // comes on screen and kept for a while.
    QString textOf(const ProposalRow& row) const;
    // The rows, read by number, put in the order of the sort column.
    void sortRows();
    // Reads rows from beyond the number `beyond` (at most `limit` of them, all when 0), in
    // the order of the numbers the table shows, into `into`; returns the last number read.
    int readPart(const ProposalBook& book, int beyond, int limit, std::vector<ProposalRow>& into);
    void readMore();

    std::function<ProposalBook*()> m_book;
    std::vector<ProposalRow> m_rows;
    QStringList m_locales;
    mutable QHash<int, QString> m_texts; // by number
    int m_sortColumn = Number;
    Qt::SortOrder m_sortOrder = Qt::DescendingOrder;
    QDate m_sortDay;
    QTimer* m_readRest;
    bool m_readingRest = false;
    int m_restBeyond = 0; // the last number read
};

// Which proposals the table shows, by where they stand.
enum class ShowFilter { All, Open, ExpiringSoon, Accepted, Declined, Expired };
// True when the proposal belongs to the filter on `today`; expiring soon is open with its
// Valid Through within the coming seven days.
bool shows(ShowFilter filter, const ProposalRow& proposal, const QDate& today);

// The table as the user sorts it, as the search text filters it, by the book's one search
// rule (ProposalSearch), and as the Show filter chooses.
//
// The search by text asks an index of the book's words (ProposalTextIndex), made while the
// window waits for the user: a few hundred proposals at a time between events, newest
// first. A text of several words (or of signs) is looked for in the texts of the proposals
// that hold each of its words: a few hundred at the key, newest first, and the rest while
// the window waits. A search typed before the index is whole finishes it at once when
// little is left; otherwise it finds at once what the index holds so far, and the rest as
// the index takes it in. Whatever is left to a search, the table is filtered again as more
// is found (searchState() is Searching meanwhile), so that a key typed never waits for the
// whole book.
class ProposalFilter : public QSortFilterProxyModel {
public:
    enum class SearchState {
        Done,      // every proposal searched
        Searching, // the search goes on while the window waits
        Stopped,   // the book could not be read to the end: what was found so far is shown
    };

    explicit ProposalFilter(ProposalTableModel* source, QObject* parent = nullptr);
    // Searches the rows for the text; a failure to read the book is thrown, and the search
    // stays as it was.
    void setSearchText(const QString& text);
    // After the rows were read again: the index made anew, and the search done again.
    void rowsReadAgain();
    // Before the rows of these proposals are read again (another estimator changed them):
    // the search tests their texts as they are now, rather than the index made before. A
    // failure to read the book is thrown. False, with nothing done, once so many have
    // changed that the list is better read again whole.
    bool proposalsChanged(const ProposalBook& book, const QList<int>& numbers);
    void setShowFilter(ShowFilter filter);
    ShowFilter showFilter() const { return m_show; }
    QString searchText() const { return m_search.text(); }
    // True once the search's index holds every proposal of the table.
    bool searchIndexComplete() const { return m_indexComplete; }
    SearchState searchState() const;
    // Told each time a search that goes on while the window waits has filtered the table
    // again: it found more, it is done, or it stopped (a failure to read the book is then
    // shown as every failure of the window's waiting work is).
    void setSearchWatcher(std::function<void()> watcher) { m_watcher = std::move(watcher); }

    // Sorts as the header asks: the rows sort themselves (ProposalTableModel::sortBy), and
    // the filter keeps their order, so that a search never sorts again.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    // The proposals whose text holds the search, among those the index holds so far, as far
    // as found at once; the proposals whose texts are still to be read for it, newest first,
    // in `toCheck`.
    NumberSet findByText(const ProposalSearch& search, const ProposalSearch& earlier,
                         std::vector<int>& toCheck);
    // The text index made whole now when little of the book is left to it; a failure is
    // thrown.
    void finishIndexIfLittleIsLeft();
    // The table filtered again after the search or the Show filter changed.
    void filterAgain();
    // The next proposals taken into the index, and tested by the search going on; a failure
    // is thrown.
    void indexPart(const ProposalBook& book);
    // The texts of the next proposals the search has to read; a failure is thrown.
    void checkPart(const ProposalBook& book);
    bool checksLeft() const { return m_checkedUpTo < m_toCheck.size(); }
    // A part of the search's reading or of the index made while the window waits, and what
    // the search found shown now and then.
    void workSome();
    // The search going on stopped: nothing more can be read of the book.
    void stopSearching();

    ProposalTableModel* m_source;
    ProposalSearch m_search;
    NumberSet m_foundByText;
    ShowFilter m_show = ShowFilter::All;
    // Today, read once for each filtering of the whole table rather than for every row.
    QDate m_today;

    ProposalTextIndex m_index;
    int m_indexedDownTo = 0; // the lowest number in the index so far; 0 before the first
    int m_indexedCount = 0;
    bool m_indexComplete = false;
    QTimer* m_indexLater;

    // The search's texts still to read, and how far they were read.
    std::vector<int> m_toCheck;
    size_t m_checkedUpTo = 0;
    bool m_searchStopped = false;
    bool m_foundMore = false;  // since the table was last filtered
    QElapsedTimer m_lastShown; // when the table was last filtered for it
    std::function<void()> m_watcher;
    // Proposals changed since the index was made, and those of them whose text holds the
    // search: for them the index may be out of date.
    QSet<int> m_changed;
    QSet<int> m_changedFound;
};
