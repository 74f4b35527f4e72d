#pragma once

#include <QAccessibleWidget>
#include <QDate>
#include <QHash>
#include <QPointer>

class QCalendarWidget;
class QTableView;

// The grid of days of a month calendar (QCalendarWidget) as a screen reader meets it. Qt announces
// a day by its number alone, so that the greyed days of the months before and after sound like the
// shown month's, and a weekday heading by its one letter. Here a day is called by its full
// date ("Wednesday, December 16, 2026"), a heading by the weekday's full name, the
// selected day is marked selected and the grid's description names it.
//
// The children are numbered as the grid's item view numbers them in the focus events it
// sends while the user moves through the days: a row and a column for the view's hidden
// headers come first, then the calendar's rows (its weekday headings, six weeks).
class CalendarAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    CalendarAccessible(QTableView* grid, QCalendarWidget* calendar);
    ~CalendarAccessible() override;

    QString text(QAccessible::Text t) const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // As a table: six weeks of seven days, the weekdays as column headings.
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int) const override { return QString(); }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override;
    int rowCount() const override;
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

    // What the grid holds at one of its own rows and columns.
    QTableView* grid() const { return m_grid; }
    int firstWeekRow() const; // 1 when the weekday headings are the grid's first row
    QDate dateAt(int row, int column) const;
    QString nameAt(int row, int column) const;
    QString weekdayName(int column) const;
    // The child number of the grid's row and column (-1 for the view's hidden headers).
    int childIndex(int row, int column) const;

private:
    int gridRows() const;
    int gridColumns() const;

    QPointer<QTableView> m_grid;
    QPointer<QCalendarWidget> m_calendar;
    mutable QHash<QPair<int, int>, QAccessible::Id> m_cells; // by row and column
};
