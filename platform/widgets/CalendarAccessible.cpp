/*
 * Presents a calendar's table view to a screen reader as a table of fully named days.
 * CalendarAccessible stands for the grid and makes a CalendarCell when a child is first asked for,
 * keeping its id by row and column; a cell stores only its place and asks the table for names,
 * dates and child numbers. Two row counts are in use: grid rows include the weekday headings,
 * table rows start at the first week, and firstWeekRow is the difference. Names are worked out
 * from the live model at each question, so a kept cell stays right when another month is shown.
 */
#include "CalendarAccessible.h"

#include <QCalendarWidget>
#include <QItemSelectionModel>
#include <QTableView>
#include <QWindow>
#include <algorithm>

namespace {

// One day or weekday heading of the grid, or a place of the view's hidden headers (a row
// or column of -1), which is never shown.
class CalendarCell : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    // The cell keeps a plain pointer to its table, which therefore has to outlive it; the table's
    // destructor deletes its cells for that reason.
    CalendarCell(const CalendarAccessible* table, int row, int column)
        : m_table(table), m_row(row), m_column(column) {}

    // The grid pointer becomes null when the view is destroyed, so a cell can outlast its view and
    // has to check before each use.
    bool isValid() const override { return m_table->grid() && m_table->grid()->model(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        QTableView* grid = m_table->grid();
        return grid ? grid->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(m_table->grid());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        // Places in the hidden headers keep their child numbers but have no name, no rectangle and
        // an invisible state.
        if (t != QAccessible::Name || !isShownPlace())
            return QString();
        return m_table->nameAt(m_row, m_column);
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        QTableView* grid = m_table->grid();
        if (!grid || !grid->model() || !isShownPlace())
            return QRect();
        // visualRect is relative to the viewport, so the rectangle is moved twice: from the
        // viewport into the view, then from the view onto the screen.
        QRect place = grid->visualRect(grid->model()->index(m_row, m_column));
        place.translate(grid->viewport()->mapTo(grid, QPoint(0, 0)));
        place.translate(grid->mapToGlobal(QPoint(0, 0)));
        return place;
    }
    QAccessible::Role role() const override {
        return isHeading() ? QAccessible::ColumnHeader : QAccessible::Cell;
    }
    QAccessible::State state() const override {
        QAccessible::State state;
        QTableView* grid = m_table->grid();
        if (!grid || !grid->model() || !isShownPlace() || !grid->isVisible()) {
            state.invisible = true;
            return state;
        }
        // A heading is neither selectable nor focusable, so it keeps the default state.
        if (isHeading())
            return state;
        const QModelIndex index = grid->model()->index(m_row, m_column);
        state.selectable = true;
        state.focusable = true;
        state.selected = isSelected();
        state.focused = grid->hasFocus() && grid->currentIndex() == index;
        state.disabled = !(index.flags() & Qt::ItemIsEnabled);
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        // Only days offer the cell interface; a heading is reached as the column header of the
        // days below it.
        if (type == QAccessible::TableCellInterface && isShownPlace() && !isHeading())
            return static_cast<QAccessibleTableCellInterface*>(this);
        return nullptr;
    }

    bool isSelected() const override {
        QTableView* grid = m_table->grid();
        return grid && grid->selectionModel() && isShownPlace() && !isHeading() &&
               grid->selectionModel()->isSelected(grid->model()->index(m_row, m_column));
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override {
        // Without a heading row, grid row 0 is already a week and there is no header to name.
        if (m_table->firstWeekRow() == 0)
            return {};
        return {m_table->child(m_table->childIndex(0, m_column))};
    }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return m_column; }
    // Undoes the shift that cellAt adds: with headings shown, grid row 1 is table row 0.
    int rowIndex() const override { return m_row - m_table->firstWeekRow(); }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

    const CalendarAccessible* owner() const { return m_table; }
    int childNumber() const { return m_table->childIndex(m_row, m_column); }

private:
    bool isShownPlace() const { return m_row >= 0 && m_column >= 0; }
    bool isHeading() const { return m_row < m_table->firstWeekRow(); }

    const CalendarAccessible* m_table;
    int m_row;
    int m_column;
};

} // namespace

CalendarAccessible::CalendarAccessible(QTableView* grid, QCalendarWidget* calendar)
    : QAccessibleWidget(grid, QAccessible::Table), m_grid(grid), m_calendar(calendar) {}

// The cells were registered with Qt, which owns them by id. They are deleted here because they
// point back to this object.
CalendarAccessible::~CalendarAccessible() {
    for (QAccessible::Id id : std::as_const(m_cells))
        QAccessible::deleteAccessibleInterface(id);
}

// Read from the calendar at each call, because the heading format can change while the cells are
// kept.
int CalendarAccessible::firstWeekRow() const {
    return m_calendar && m_calendar->horizontalHeaderFormat() != QCalendarWidget::NoHorizontalHeader
               ? 1
               : 0;
}

// A day's number and its place tell its month: the first week shows the end of the month
// before (days above 20), the weeks from the fourth on the start of the month after (days
// below 15); the shown month's days never meet those tests there.
QDate CalendarAccessible::dateAt(int row, int column) const {
    // Headings and rows beyond the grid have no date; the invalid date returned for them formats
    // as an empty name.
    if (!m_calendar || row < firstWeekRow() || row >= gridRows() || column >= gridColumns())
        return QDate();
    const int day = m_grid->model()->index(row, column).data(Qt::DisplayRole).toInt();
    QDate month(m_calendar->yearShown(), m_calendar->monthShown(), 1);
    const int week = row - firstWeekRow();
    // With December 2026 shown, a 30 in week 0 is November 30 and a 2 in week 4 is January 2,
    // 2027. The month is moved from its first day, so addMonths has no day to shorten and carries
    // the year along.
    if (week == 0 && day > 20)
        month = month.addMonths(-1);
    else if (week >= 3 && day < 15)
        month = month.addMonths(1);
    return QDate(month.year(), month.month(), day);
}

QString CalendarAccessible::nameAt(int row, int column) const {
    if (!m_calendar)
        return QString();
    if (row < firstWeekRow())
        return weekdayName(column);
    return m_calendar->locale().toString(dateAt(row, column), QLocale::LongFormat);
}

// The weekday is taken from the date in the first week of the column. That date may belong to the
// month before, which does not matter, as a column holds one weekday throughout.
QString CalendarAccessible::weekdayName(int column) const {
    if (!m_calendar)
        return QString();
    return m_calendar->locale().dayName(dateAt(firstWeekRow(), column).dayOfWeek(),
                                        QLocale::LongFormat);
}

QString CalendarAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Description && m_calendar && m_calendar->selectedDate().isValid())
        return QStringLiteral("Selected date: ") +
               m_calendar->locale().toString(m_calendar->selectedDate(), QLocale::LongFormat);
    return QAccessibleWidget::text(t);
}

int CalendarAccessible::gridRows() const {
    return m_grid && m_grid->model() ? m_grid->model()->rowCount() : 0;
}

int CalendarAccessible::gridColumns() const {
    return m_grid && m_grid->model() ? m_grid->model()->columnCount() : 0;
}

// With seven columns, each row takes eight numbers, one of them for the hidden row header. Row 1,
// column 2 is (1 + 1) * 8 + 2 + 1 = 19, and the corner at row -1, column -1 is 0.
int CalendarAccessible::childIndex(int row, int column) const {
    return (row + 1) * (gridColumns() + 1) + column + 1;
}

// With headings and six weeks this is 8 * 8 = 64; a grid without rows has no children, not even
// header places.
int CalendarAccessible::childCount() const {
    return gridRows() > 0 ? (gridRows() + 1) * (gridColumns() + 1) : 0;
}

QAccessibleInterface* CalendarAccessible::child(int index) const {
    if (index < 0 || index >= childCount())
        return nullptr;
    // A cell is its place in the grid, kept by row and column: the grid is asked for while
    // the calendar is made, with a column of week numbers that goes once it is made.
    const int viewColumns = gridColumns() + 1;
    // The reverse of childIndex: with eight view columns, 19 gives row 19 / 8 - 1 = 1 and column
    // 19 % 8 - 1 = 2.
    const QPair<int, int> place(index / viewColumns - 1, index % viewColumns - 1);
    if (const auto known = m_cells.constFind(place); known != m_cells.constEnd())
        return QAccessible::accessibleInterface(*known);
    auto* cell = new CalendarCell(this, place.first, place.second);
    // Registering hands the cell to Qt and gives the id by which later calls find the same object,
    // so one place does not get two interfaces.
    m_cells.insert(place, QAccessible::registerAccessibleInterface(cell));
    return cell;
}

int CalendarAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const auto* cell = dynamic_cast<const CalendarCell*>(child);
    // A cell of another calendar is refused, since its number would be counted in a different
    // grid.
    return cell && cell->owner() == this ? cell->childNumber() : -1;
}

QAccessibleInterface* CalendarAccessible::childAt(int x, int y) const {
    if (!m_grid || !m_grid->model())
        return nullptr;
    // indexAt expects viewport coordinates and gives an invalid index where the point meets no
    // cell.
    const QModelIndex index = m_grid->indexAt(m_grid->viewport()->mapFromGlobal(QPoint(x, y)));
    return index.isValid() ? child(childIndex(index.row(), index.column())) : nullptr;
}

QAccessibleInterface* CalendarAccessible::focusChild() const {
    // The current day counts as the focused child only while the view itself has the keyboard
    // focus.
    if (!m_grid || !m_grid->model() || !m_grid->hasFocus() || !m_grid->currentIndex().isValid())
        return nullptr;
    const QModelIndex current = m_grid->currentIndex();
    return child(childIndex(current.row(), current.column()));
}

void* CalendarAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

// Takes table rows, where 0 is the first week, and adds the heading row before asking for the
// child.
QAccessibleInterface* CalendarAccessible::cellAt(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return nullptr;
    return child(childIndex(row + firstWeekRow(), column));
}

int CalendarAccessible::selectedCellCount() const {
    return static_cast<int>(selectedCells().size());
}

QList<QAccessibleInterface*> CalendarAccessible::selectedCells() const {
    QList<QAccessibleInterface*> cells;
    if (!m_grid || !m_grid->selectionModel())
        return cells;
    for (const QModelIndex& index : m_grid->selectionModel()->selectedIndexes())
        if (index.row() >= firstWeekRow())
            cells << child(childIndex(index.row(), index.column()));
    return cells;
}

QString CalendarAccessible::columnDescription(int column) const {
    return weekdayName(column);
}

int CalendarAccessible::columnCount() const {
    return gridColumns();
}

int CalendarAccessible::rowCount() const {
    // Before the grid has a model it has 0 rows while the headings may already count as 1; the
    // limit keeps the result from being -1.
    return std::max(gridRows() - firstWeekRow(), 0);
}
