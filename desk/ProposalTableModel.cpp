#include "ProposalTableModel.h"

#include "DateText.h"
#include "Desktop.h"
#include "Dispatch.h"
#include "FollowUpColours.h"
#include "RuntimeError.h"
#include "SearchText.h"

#include <QCollator>
#include <QGuiApplication>
#include <QTimer>
#include <limits>
#include <numeric>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {
// Plans and statuses as the table shows them: the book's names with a capital.
QString shownName(const QString& name) {
    return name.isEmpty() ? name : name.at(0).toUpper() + name.mid(1);
}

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
constexpr qsizetype ShownText = 160;
qsizetype textReadForShowing() {
    return InitialBodyText().size() + ShownText + 20;
}
QString startOfText(const QString& body) {
    const QString& opening = InitialBodyText();
    const qsizetype from = body.startsWith(opening) ? opening.size() : 0;
    return oneLine(body.mid(from, ShownText + 20)).simplified().left(ShownText);
}
// How many texts the table keeps read: many screens' worth.
constexpr qsizetype TextsKept = 2000;
// How many rows a reading of the book shows at once, before the rest is read while the window
// waits, a part at a time.
constexpr int ReadFirst = 1500;
constexpr int ReadAtATime = 2000;
// How many proposals the index takes in at a time while the window waits.
constexpr int IndexedAtATime = 200;
// A search typed before the index is whole finishes it at once when at most this many
// proposals are left to it (some 20 ms of work), rather than going on while the window
// waits.
constexpr int FinishedAtOnceUpTo = 1000;
// How many proposals' texts a search of several words (or of signs) reads at a time: at the
// key, and then between events while the window waits.
constexpr size_t CheckedAtATime = 300;
// How often a search that goes on while the window waits shows what it found, in
// milliseconds.
constexpr qint64 ShownEvery = 100;
// How many proposals changed by others the search tests apart from its index, read at each
// search; beyond, the list is read again whole.
constexpr int ChangedApartUpTo = 1000;
} // namespace

ProposalRow ProposalRow::of(const Proposal& proposal, quint16 locale) {
    return made(proposal.number, proposal.plan, proposal.status, locale, proposal.date,
                proposal.validThrough(), proposal.statusDate, proposal.price,
                proposal.customer.name, proposal.customer.telephone);
}

ProposalRow ProposalRow::of(const ProposalSummary& proposal, quint16 locale) {
    return made(proposal.number, proposal.plan, proposal.status, locale, proposal.date,
                proposal.validThrough, proposal.statusDate, proposal.price, proposal.customer.name,
                proposal.customer.telephone);
}

ProposalRow ProposalRow::made(int number, PaymentPlan plan, ProposalStatus status, quint16 locale,
                              const QDate& date, const QDate& validThrough, const QDate& statusDate,
                              const std::optional<Currency>& price, const QString& given,
                              const QString& telephone) {
    ProposalRow row;
    row.number = number;
    row.plan = plan;
    row.status = status;
    row.locale = locale;
    row.m_date = dayNumber(date);
    row.m_validThrough = dayNumber(validThrough);
    row.m_statusDate = dayNumber(statusDate);
    row.m_hasPrice = price.has_value();
    row.m_price = price ? price->raw() : 0;
    // A name on several lines is shown on one.
    const QString joined = given.contains(u'\n') || given.contains(u'\r') ? oneLine(given) : given;
    const QStringView name = QStringView(joined).left(std::numeric_limits<quint16>::max() - 1);
    row.m_nameLength = quint16(name.size());
    row.m_nameAndTelephone.reserve(name.size() + telephone.size());
    row.m_nameAndTelephone.append(name);
    row.m_nameAndTelephone.append(telephone);
    return row;
}

void ProposalRow::setStatus(ProposalStatus to, const QDate& on) {
    status = to;
    m_statusDate = dayNumber(on);
}

std::optional<Currency> ProposalRow::price() const {
    if (!m_hasPrice)
        return std::nullopt;
    return Currency::fromTenThousandths(m_price);
}

ProposalTableModel::ProposalTableModel(std::function<ProposalBook*()> book, QObject* parent)
    : QAbstractTableModel(parent), m_book(std::move(book)), m_readRest(new QTimer(this)) {
    m_readRest->setInterval(0);
    QObject::connect(m_readRest, &QTimer::timeout, this,
                     [this] { Dispatch::runShowingFailure([this] { readMore(); }); });
}

quint16 ProposalTableModel::localeIndex(const QString& locale) {
    qsizetype at = m_locales.indexOf(locale);
    if (at < 0) {
        // A book holds a handful of locales; past the many the last one stands for the rest.
        if (m_locales.size() >= std::numeric_limits<quint16>::max())
            return quint16(m_locales.size() - 1);
        at = m_locales.size();
        m_locales.append(locale);
    }
    return quint16(at);
}

int ProposalTableModel::readPart(const ProposalBook& book, int beyond, int limit,
                                 std::vector<ProposalRow>& into) {
    int last = beyond;
    book.eachForTable(
        [&](const Proposal& proposal) {
            into.push_back(ProposalRow::of(proposal, localeIndex(proposal.locale)));
            last = proposal.number;
        },
        m_sortColumn == Number ? m_sortOrder : Qt::AscendingOrder, beyond, limit);
    return last;
}

void ProposalTableModel::read(const ProposalBook& book) {
    beginResetModel();
    m_rows.clear();
    m_texts.clear();
    m_readingRest = false;
    m_readRest->stop();
    try {
        const int count = book.count();
        m_rows.reserve(size_t(count));
        m_sortDay = Today();
        if (m_sortColumn == Number && count > ReadFirst) {
            // By number, the book gives the rows in the table's order: the first screens are
            // read now, and the rest while the window waits.
            m_restBeyond = readPart(book, 0, ReadFirst, m_rows);
            m_readingRest = true;
            m_readRest->start();
        } else {
            readPart(book, 0, 0, m_rows);
            sortRows();
        }
    } catch (...) {
        m_rows.clear();
        endResetModel();
        throw;
    }
    endResetModel();
}

void ProposalTableModel::readMore() {
    const ProposalBook* book = m_readingRest ? m_book() : nullptr;
    if (!book) {
        // Not the book in use any more: the window reads the list again at its next step.
        m_readingRest = false;
        m_readRest->stop();
        return;
    }
    std::vector<ProposalRow> more;
    try {
        m_restBeyond = readPart(*book, m_restBeyond, ReadAtATime, more);
    } catch (const RuntimeError&) {
        // The table keeps what could be read, and the failure is told.
        m_readingRest = false;
        m_readRest->stop();
        throw;
    }
    if (more.size() < size_t(ReadAtATime)) {
        m_readingRest = false;
        m_readRest->stop();
    }
    if (more.empty())
        return;
    const int first = int(m_rows.size());
    beginInsertRows({}, first, first + int(more.size()) - 1);
    std::move(more.begin(), more.end(), std::back_inserter(m_rows));
    endInsertRows();
}

void ProposalTableModel::readAll() {
    while (m_readingRest)
        readMore();
}

void ProposalTableModel::clear() {
    beginResetModel();
    m_readingRest = false;
    m_readRest->stop();
    m_rows.clear();
    m_texts.clear();
    endResetModel();
}

void ProposalTableModel::removeProposalAt(int row) {
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
}

void ProposalTableModel::setStatusAt(int row, ProposalStatus status, const QDate& on) {
    m_rows[size_t(row)].setStatus(status, on);
    emit dataChanged(index(row, Status), index(row, Status));
}

bool ProposalTableModel::readAgain(const ProposalBook& book, const QList<int>& numbers) {
    if (m_readingRest)
        return false;
    QSet<int> found;
    book.eachListedOf(numbers, [&](const ProposalSummary& proposal) {
        found.insert(proposal.number);
        m_texts.remove(proposal.number);
        const ProposalRow read = ProposalRow::of(proposal, localeIndex(proposal.locale));
        if (const int row = rowOfNumber(proposal.number); row >= 0) {
            m_rows[size_t(row)] = read;
            emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
        } else {
            const int last = int(m_rows.size());
            beginInsertRows({}, last, last);
            m_rows.push_back(read);
            endInsertRows();
        }
    });
    for (int number : numbers) {
        if (found.contains(number))
            continue;
        m_texts.remove(number);
        if (const int row = rowOfNumber(number); row >= 0)
            removeProposalAt(row);
    }
    // In the table's order again, each row staying the one it was.
    sortBy(m_sortColumn, m_sortOrder, m_sortDay);
    return true;
}

int ProposalTableModel::rowOfNumber(int number) const {
    for (size_t row = 0; row < m_rows.size(); ++row)
        if (m_rows[row].number == number)
            return int(row);
    return -1;
}

QString ProposalTableModel::priceText(const ProposalRow& row) const {
    Proposal page;
    page.locale = m_locales.value(row.locale);
    return page.moneyText(row.price());
}

QString ProposalTableModel::textOf(const ProposalRow& row) const {
    if (const auto known = m_texts.constFind(row.number); known != m_texts.cend())
        return *known;
    QString text;
    try {
        if (const ProposalBook* book = m_book())
            text = startOfText(book->textStart(row.number, int(textReadForShowing())));
    } catch (const RuntimeError&) {
        // Shown empty; the window tells of the book's failure at the next thing it does.
    }
    if (m_texts.size() >= TextsKept)
        m_texts.clear();
    m_texts.insert(row.number, text);
    return text;
}

void ProposalTableModel::sortRows() {
    std::vector<int> order(m_rows.size());
    std::iota(order.begin(), order.end(), 0);
    const bool descending = m_sortOrder == Qt::DescendingOrder;
    const auto sortWith = [&](auto less) {
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return descending ? less(b, a) : less(a, b); });
    };
    const auto row = [this](int at) -> const ProposalRow& { return m_rows[size_t(at)]; };
    // Names and texts in the user's language's order, without case, through keys made once.
    const auto sortByText = [&](const std::function<QString(int)>& textOf) {
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::vector<QCollatorSortKey> keys;
        keys.reserve(m_rows.size());
        for (size_t at = 0; at < m_rows.size(); ++at)
            keys.push_back(collator.sortKey(textOf(int(at))));
        sortWith([&](int a, int b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; });
    };
    switch (m_sortColumn) {
    case Number:
        sortWith([&](int a, int b) { return row(a).number < row(b).number; });
        break;
    case Date:
        sortWith([&](int a, int b) { return row(a).date() < row(b).date(); });
        break;
    case Customer:
        sortByText([&](int at) { return row(at).customerName().toString(); });
        break;
    case Price:
        // A proposal without a price sorts before every amount.
        sortWith([&](int a, int b) {
            const std::optional<Currency> first = row(a).price(), second = row(b).price();
            return second && (!first || first->raw() < second->raw());
        });
        break;
    case ValidThrough:
        sortWith([&](int a, int b) { return row(a).validThrough() < row(b).validThrough(); });
        break;
    case Plan:
        sortWith([&](int a, int b) { return int(row(a).plan) < int(row(b).plan); });
        break;
    case Status:
        sortWith([&](int a, int b) {
            return int(row(a).followUp(m_sortDay)) < int(row(b).followUp(m_sortDay));
        });
        break;
    case Text: {
        // The start of each text, read from the book for the sort and let go after it: the
        // first sixty characters order them.
        QHash<int, QString> starts;
        try {
            if (const ProposalBook* book = m_book())
                book->eachTextStart(int(textReadForShowing()),
                                    [&](int number, const QString& start) {
                                        starts.insert(number, startOfText(start).left(60));
                                    });
        } catch (const RuntimeError&) {
            // Sorted as far as the texts could be read.
        }
        sortByText([&](int at) { return starts.value(row(at).number); });
        break;
    }
    default:
        return;
    }
    std::vector<ProposalRow> sorted;
    sorted.reserve(m_rows.size());
    for (const int at : order)
        sorted.push_back(std::move(m_rows[size_t(at)]));
    m_rows = std::move(sorted);
}

void ProposalTableModel::sortBy(int column, Qt::SortOrder order, const QDate& today) {
    readAll();
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QList<int> numbers;
    for (const QModelIndex& index : before)
        numbers << m_rows[size_t(index.row())].number;
    m_sortColumn = column;
    m_sortOrder = order;
    m_sortDay = today;
    // Back to the order of the numbers first, so that rows alike keep it.
    std::stable_sort(m_rows.begin(), m_rows.end(), [](const ProposalRow& a, const ProposalRow& b) {
        return a.number < b.number;
    });
    sortRows();
    QHash<int, int> rowOf;
    for (size_t at = 0; at < m_rows.size() && rowOf.size() < numbers.size(); ++at)
        if (numbers.contains(m_rows[at].number))
            rowOf.insert(m_rows[at].number, int(at));
    for (qsizetype i = 0; i < before.size(); ++i)
        changePersistentIndex(before[i], index(rowOf.value(numbers[i]), before[i].column()));
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int ProposalTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ProposalTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ProposalTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || size_t(index.row()) >= m_rows.size())
        return {};
    const ProposalRow& proposal = m_rows[size_t(index.row())];
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case Number:
            return proposal.number;
        case Date:
            return dateText(proposal.date());
        case Customer:
            return proposal.customerName().toString();
        case Price:
            return priceText(proposal);
        case ValidThrough:
            return dateText(proposal.validThrough());
        case Plan:
            return shownName(planName(proposal.plan));
        case Status:
            return shownName(followUpName(proposal.followUp(Today())));
        case Text:
            return textOf(proposal);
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
    static const char* const titles[ColumnCount] = {"No.",           "Date", "Customer", "Price",
                                                    "Valid Through", "Plan", "Status",   "Text"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(titles[section])
                                                 : QVariant();
}

ProposalFilter::ProposalFilter(ProposalTableModel* source, QObject* parent)
    : QSortFilterProxyModel(parent), m_source(source), m_today(Today()),
      m_indexLater(new QTimer(this)) {
    setSourceModel(source);
    m_indexLater->setInterval(0);
    connect(m_indexLater, &QTimer::timeout, this,
            [this] { Dispatch::runShowingFailure([this] { workSome(); }); });
}

void ProposalFilter::sort(int column, Qt::SortOrder order) {
    m_source->sortBy(column, order, Today());
}

void ProposalFilter::rowsReadAgain() {
    m_today = Today();
    m_changed.clear();
    m_changedFound.clear();
    m_index = ProposalTextIndex();
    m_indexedDownTo = 0;
    m_indexedCount = 0;
    m_indexComplete = false;
    m_toCheck = {};
    m_checkedUpTo = 0;
    m_searchStopped = false;
    m_indexLater->start();
    if (!m_search.isEmpty() && m_source->book()) {
        m_foundByText = findByText(m_search, ProposalSearch(), m_toCheck);
        m_foundMore = false;
        m_lastShown.start();
        filterAgain();
    }
}

bool ProposalFilter::proposalsChanged(const ProposalBook& book, const QList<int>& numbers) {
    if (m_changed.size() + numbers.size() > ChangedApartUpTo)
        return false;
    m_today = Today();
    for (int number : numbers)
        m_changed.insert(number);
    if (m_search.isEmpty())
        return true;
    book.eachListedOf(numbers, [&](const ProposalSummary& proposal) {
        if (m_search.matchesByText(proposal))
            m_changedFound.insert(proposal.number);
        else
            m_changedFound.remove(proposal.number);
    });
    return true;
}

ProposalFilter::SearchState ProposalFilter::searchState() const {
    if (m_searchStopped)
        return SearchState::Stopped;
    if (!m_search.isEmpty() && (!m_indexComplete || checksLeft()))
        return SearchState::Searching;
    return SearchState::Done;
}

void ProposalFilter::indexPart(const ProposalBook& book) {
    int added = 0;
    book.eachListed(
        [&](const ProposalSummary& proposal) {
            const CustomerBlock& customer = proposal.customer;
            m_index.add(proposal.number,
                        {customer.name, customer.street, customer.city, customer.state,
                         customer.zip, customer.telephone, proposal.body});
            m_indexedDownTo = proposal.number;
            ++m_indexedCount;
            ++added;
            // The search found what the index held when it was typed: the rest it tests as
            // the index takes it in.
            if (!m_search.isEmpty() && !m_foundByText.contains(proposal.number) &&
                m_search.matchesByText(proposal)) {
                m_foundByText.insert(proposal.number);
                m_foundMore = true;
            }
        },
        true, m_indexedDownTo, IndexedAtATime, Qt::DescendingOrder);
    if (added < IndexedAtATime) {
        m_index.finish();
        m_indexComplete = true;
#ifdef __GLIBC__
        // What the index's making took and left is given back to the system.
        malloc_trim(0);
#endif
    }
}

void ProposalFilter::checkPart(const ProposalBook& book) {
    const size_t end = std::min(m_toCheck.size(), m_checkedUpTo + CheckedAtATime);
    const QList<int> part(m_toCheck.begin() + qsizetype(m_checkedUpTo),
                          m_toCheck.begin() + qsizetype(end));
    book.eachListedOf(part, [&](const ProposalSummary& proposal) {
        if (m_search.matchesByText(proposal)) {
            m_foundByText.insert(proposal.number);
            m_foundMore = true;
        }
    });
    m_checkedUpTo = end;
    if (!checksLeft())
        std::vector<int>().swap(m_toCheck);
}

void ProposalFilter::workSome() {
    const ProposalBook* book = m_source->book();
    const bool wasSearching = searchState() == SearchState::Searching;
    if (!book || (m_indexComplete && !checksLeft())) {
        m_indexLater->stop();
        if (wasSearching)
            stopSearching(); // the window reads the book in use again at its next step
        return;
    }
    try {
        // What the user waits for first: the texts of what the search may have found.
        if (checksLeft())
            checkPart(*book);
        else
            indexPart(*book);
    } catch (const RuntimeError&) {
        m_indexLater->stop();
        // With no search going on, left to the next search, which tells of the failure.
        if (!wasSearching)
            return;
        // The table shows what was found so far, and the failure is told.
        stopSearching();
        throw;
    }
    const bool searching = searchState() == SearchState::Searching;
    if (m_indexComplete && !checksLeft())
        m_indexLater->stop();
    // What was found is shown now and then, not at every part: each time the whole table
    // is filtered again.
    if (wasSearching && (!searching || (m_foundMore && m_lastShown.elapsed() >= ShownEvery))) {
        m_foundMore = false;
        m_lastShown.start();
        filterAgain();
        if (m_watcher)
            m_watcher();
    }
}

void ProposalFilter::stopSearching() {
    m_searchStopped = true;
    m_foundMore = false;
    filterAgain();
    if (m_watcher)
        m_watcher();
}

void ProposalFilter::finishIndexIfLittleIsLeft() {
    if (m_indexComplete)
        return;
    const ProposalBook* book = m_source->book();
    if (!book)
        throw RuntimeError(RuntimeError::PathFileAccessError,
                           QStringLiteral("The proposal book in use has changed since the "
                                          "list was read: close the Proposals window and "
                                          "open it again"),
                           QString());
    if (m_source->isReadingRest() || m_source->rowCount() - m_indexedCount > FinishedAtOnceUpTo)
        return;
    while (!m_indexComplete)
        indexPart(*book);
}

NumberSet ProposalFilter::findByText(const ProposalSearch& search, const ProposalSearch& earlier,
                                     std::vector<int>& toCheck) {
    toCheck.clear();
    finishIndexIfLittleIsLeft();
    const QString folded = foldedForSearch(search.text());
    NumberSet found = m_index.find(search.text());
    if (isOneWord(folded))
        return found;
    // Several words, or signs between them: the index found the proposals that hold each
    // word; which of them hold the text as typed, their texts tell. Typing on, only what
    // the earlier text found can hold it, once the earlier search has read every text it
    // had to.
    if (search.narrows(earlier) && searchState() != SearchState::Stopped && !checksLeft())
        found.intersect(m_foundByText);
    NumberSet holding = m_index.emptySet();
    ProposalBook* book = m_source->book();
    if (!book)
        return holding;
    // The newest first, as the table usually shows them: a few hundred at once, the rest
    // while the window waits.
    QList<int> candidates = found.numbers();
    std::reverse(candidates.begin(), candidates.end());
    const qsizetype now = std::min<qsizetype>(candidates.size(), CheckedAtATime);
    book->eachListedOf(candidates.first(now), [&](const ProposalSummary& proposal) {
        if (search.matchesByText(proposal))
            holding.insert(proposal.number);
    });
    toCheck.assign(candidates.begin() + now, candidates.end());
    return holding;
}

void ProposalFilter::setSearchText(const QString& text) {
    if (text == m_search.text())
        return;
    ProposalSearch search(text);
    NumberSet found;
    std::vector<int> toCheck;
    if (!search.isEmpty())
        found = findByText(search, m_search, toCheck);
    // The proposals changed since the index was made, tested as they are now.
    QSet<int> changedFound;
    if (!search.isEmpty() && !m_changed.isEmpty())
        if (const ProposalBook* book = m_source->book())
            book->eachListedOf(m_changed.values(), [&](const ProposalSummary& proposal) {
                if (search.matchesByText(proposal))
                    changedFound.insert(proposal.number);
            });
    m_search = std::move(search);
    m_foundByText = std::move(found);
    m_changedFound = std::move(changedFound);
    m_toCheck = std::move(toCheck);
    m_checkedUpTo = 0;
    m_searchStopped = false;
    m_foundMore = false;
    // What is left is searched while the window waits: the texts still to read, and the
    // proposals the index has yet to take in.
    if (searchState() == SearchState::Searching) {
        m_lastShown.start();
        if (!m_indexLater->isActive())
            m_indexLater->start();
    }
    filterAgain();
}

void ProposalFilter::filterAgain() {
    m_today = Today();
    // The rows found anew and announced as one change of the table's layout: taking rows
    // away range by range costs the table's header a pass over every row at each range,
    // which a search that keeps a few scattered rows of a hundred thousand makes minutes.
    invalidate();
}

void ProposalFilter::setShowFilter(ShowFilter filter) {
    if (filter == m_show)
        return;
    m_show = filter;
    filterAgain();
}

bool ProposalFilter::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    const ProposalRow& proposal = m_source->proposalAt(sourceRow);
    if (m_show != ShowFilter::All && !shows(m_show, proposal, m_today))
        return false;
    if (m_search.isEmpty())
        return true;
    const bool byText = m_changed.contains(proposal.number)
                            ? m_changedFound.contains(proposal.number)
                            : m_foundByText.contains(proposal.number);
    return byText ||
           m_search.matchesByValue(proposal.number, proposal.price(), proposal.telephone());
}

bool shows(ShowFilter filter, const ProposalRow& proposal, const QDate& today) {
    const FollowUp followUp = proposal.followUp(today);
    switch (filter) {
    case ShowFilter::All:
        return true;
    case ShowFilter::Open:
        return followUp == FollowUp::Open;
    case ShowFilter::ExpiringSoon:
        return followUp == FollowUp::Open && proposal.validThrough().isValid() &&
               proposal.validThrough() <= today.addDays(7);
    case ShowFilter::Accepted:
        return followUp == FollowUp::Accepted;
    case ShowFilter::Declined:
        return followUp == FollowUp::Declined;
    case ShowFilter::Expired:
        return followUp == FollowUp::Expired;
    }
    return true;
}
