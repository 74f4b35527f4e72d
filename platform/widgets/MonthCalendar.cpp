/*
 * Adapts Qt's calendar by working on the child widgets it is built from. The grid of days, not the
 * calendar, holds the focus, so an event filter on it catches the picking keys and tells the
 * calendar when to redraw its focus frame. Mouse and keyboard both end in DateClick, which carries
 * no date: the receiver reads Value(). The weekend shade is worked out at construction and again
 * on each palette change.
 */
#include "MonthCalendar.h"

#include "Accessibility.h"
#include "Contrast.h"
#include "Currency.h"

#include <QAccessible>

#include <QKeyEvent>
#include <QPainter>
#include <QTableView>
#include <QTextCharFormat>
#include <QToolButton>

namespace {
// The margins and the pen share this width, so the child widgets do not cover the frame.
constexpr int focusFrameWidth = 2;
}

// The program's accessibility comes first: Qt may ask for the grid's while it is made.
MonthCalendar::MonthCalendar(QWidget* parent) : QCalendarWidget((installAccessibility(), parent)) {
    setLocale(moneyLocale());
    // Reads the locale set just above, so the two calls must stay in this order.
    setFirstDayOfWeek(locale().firstDayOfWeek());
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setGridVisible(false);
    setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    // Room for the focus frame all round.
    setContentsMargins(focusFrameWidth, focusFrameWidth, focusFrameWidth, focusFrameWidth);
    connect(this, &QCalendarWidget::clicked, this, [this] { emit DateClick(); });
    // This looks up a child that Qt makes, so every later use allows for a null grid.
    m_grid = findChild<QTableView*>();
    if (m_grid)
        m_grid->installEventFilter(this);
    // Qt's month buttons show an arrow and say nothing.
    if (auto* previous = findChild<QToolButton*>(QStringLiteral("qt_calendar_prevmonth")))
        previous->setAccessibleName(QStringLiteral("Previous month"));
    if (auto* next = findChild<QToolButton*>(QStringLiteral("qt_calendar_nextmonth")))
        next->setAccessibleName(QStringLiteral("Next month"));
    showWeekendColour();
    // The grid's description names the selected date.
    connect(this, &QCalendarWidget::selectionChanged, this, [this] {
        if (m_grid && QAccessible::isActive()) {
            QAccessibleEvent changed(m_grid, QAccessible::DescriptionChanged);
            QAccessible::updateAccessibility(&changed);
        }
    });
}

void MonthCalendar::setValue(const QDate& date) {
    setSelectedDate(date);
    // Brings the month back into view even when the date was already selected and the user has
    // paged away from it.
    setCurrentPage(date.year(), date.month());
}

void MonthCalendar::setSpokenName(const QString& name) {
    setAccessibleName(name);
    if (m_grid)
        m_grid->setAccessibleName(name);
}

void MonthCalendar::changeEvent(QEvent* event) {
    QCalendarWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        showWeekendColour();
}

// Qt paints the weekend in pure red, which keeps 4.5 to 1 on neither a white nor a dark grid.
void MonthCalendar::showWeekendColour() {
    const QColor red = readableOn(readableOn(QColor(Qt::red), palette().color(QPalette::Base)),
                                  palette().color(QPalette::Window));
    for (Qt::DayOfWeek day : {Qt::Saturday, Qt::Sunday}) {
        // Starting from the present format keeps its other properties; only the foreground
        // changes.
        QTextCharFormat weekend = weekdayTextFormat(day);
        if (weekend.foreground().color() == red)
            continue;
        weekend.setForeground(red);
        setWeekdayTextFormat(day, weekend);
    }
}

bool MonthCalendar::eventFilter(QObject* watched, QEvent* event) {
    // The grid's focus decides whether the frame shows, but the calendar paints it, so the
    // calendar has to be repainted here.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        update();
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            emit DateClick();
            // The key ends here, so the grid does not act on it as well.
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
    painter.setPen(QPen(palette().color(QPalette::Highlight), focusFrameWidth));
    // A pen is centred on its line, so the rectangle moves in by half the width. In a calendar 200
    // wide the sides lie at 1 and 199, and the stroke covers 0 to 2 and 198 to 200.
    painter.drawRect(QRectF(rect()).adjusted(focusFrameWidth / 2.0, focusFrameWidth / 2.0,
                                             -focusFrameWidth / 2.0, -focusFrameWidth / 2.0));
}
