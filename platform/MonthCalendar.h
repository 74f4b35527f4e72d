#pragma once

#include <QCalendarWidget>

// A month calendar. DateClick is raised when the user picks a date with the mouse or
// with Enter or Space; setting Value from code raises nothing.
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
    bool eventFilter(QObject* watched, QEvent* event) override;
};
