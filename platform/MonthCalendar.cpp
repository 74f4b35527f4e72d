/*
 * Adapts Qt's calendar so that a mouse click and the Enter or Space key both end in DateClick. The
 * keyboard focus sits on the inner table of days, so an event filter on that table catches the
 * keys and the focus changes, and the calendar paints the focus frame around itself.
 */
#include "MonthCalendar.h"

#include "Currency.h"

#include <QKeyEvent>
#include <QPainter>
#include <QTableView>

namespace {
constexpr int focusFrameWidth = 2;
}

MonthCalendar::MonthCalendar(QWidget* parent) : QCalendarWidget(parent) {
    setLocale(moneyLocale());
    // Reads the locale set on the line before, so the two must stay in this order.
    setFirstDayOfWeek(locale().firstDayOfWeek());
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setGridVisible(false);
    setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    // Room for the focus frame all round.
    setContentsMargins(focusFrameWidth, focusFrameWidth, focusFrameWidth, focusFrameWidth);
    connect(this, &QCalendarWidget::clicked, this, [this] { emit DateClick(); });
    // The table is a private part of Qt's widget, found by its type; code that uses it allows for
    // null.
    m_grid = findChild<QTableView*>();
    if (m_grid)
        m_grid->installEventFilter(this);
}

void MonthCalendar::setValue(const QDate& date) {
    // Selecting from code does not emit clicked(), so no DateClick follows.
    setSelectedDate(date);
    setCurrentPage(date.year(), date.month());
}

void MonthCalendar::setSpokenName(const QString& name) {
    setAccessibleName(name);
    if (m_grid)
        m_grid->setAccessibleName(name);
}

bool MonthCalendar::eventFilter(QObject* watched, QEvent* event) {
    // The frame depends on the table's focus, so the calendar must be repainted when that changes.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        update();
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            emit DateClick();
            return true;
        }
    }
    return QCalendarWidget::eventFilter(watched, event);
}

void MonthCalendar::paintEvent(QPaintEvent* event) {
    QCalendarWidget::paintEvent(event);
    if (!m_grid || !m_grid->hasFocus())
        return;
    QPainter painter(this);
    // The pen is centred on its line, so the rectangle is inset by half of its 2 pixels to keep
    // the whole stroke inside the widget.
    painter.setPen(QPen(palette().color(QPalette::Highlight), focusFrameWidth));
    painter.drawRect(QRectF(rect()).adjusted(focusFrameWidth / 2.0, focusFrameWidth / 2.0,
                                             -focusFrameWidth / 2.0, -focusFrameWidth / 2.0));
}
