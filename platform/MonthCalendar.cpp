#include "MonthCalendar.h"

#include <QKeyEvent>
#include <QTableView>

MonthCalendar::MonthCalendar(QWidget* parent) : QCalendarWidget(parent) {
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setGridVisible(false);
    setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    connect(this, &QCalendarWidget::clicked, this, [this] { emit DateClick(); });
    if (auto* view = findChild<QTableView*>())
        view->installEventFilter(this);
}

void MonthCalendar::setValue(const QDate& date) {
    setSelectedDate(date);
    setCurrentPage(date.year(), date.month());
}

void MonthCalendar::setSpokenName(const QString& name) {
    setAccessibleName(name);
    if (auto* view = findChild<QTableView*>())
        view->setAccessibleName(name);
}

bool MonthCalendar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            emit DateClick();
            return true;
        }
    }
    return QCalendarWidget::eventFilter(watched, event);
}
