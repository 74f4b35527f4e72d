#pragma once

#include <QCalendarWidget>

class QTableView;

// A month calendar. DateClick is raised when the user picks a date with the mouse or
// with Enter or Space; setting Value from code raises nothing. Its weeks start on the
// program's locale's first day, a frame around it shows when it has the focus, and its
// weekend days are red in a shade that reads on the theme's grid.
class MonthCalendar : public QCalendarWidget {
    Q_OBJECT
public:
    explicit MonthCalendar(QWidget* parent);
    QDate Value() const { return selectedDate(); }
    void setValue(const QDate& date);
    // What a screen reader calls the calendar, and its grid of days that takes the focus.
    void setSpokenName(const QString& name);

signals:
    void DateClick();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showWeekendColour();

    QTableView* m_grid = nullptr;
};
