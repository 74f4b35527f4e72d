/*
 * Saves the focused widget on construction and restores it on destruction, unless it has since
 * been destroyed, hidden or disabled.
 */
#include "FocusKeeper.h"

#include <QApplication>

FocusKeeper::FocusKeeper() : m_widget(QApplication::focusWidget()) {}

FocusKeeper::~FocusKeeper() {
    if (!m_widget || !m_widget->isVisible() || !m_widget->isEnabled())
        return;
    QWidget* window = m_widget->window();
    // The window is activated first, because keyboard focus belongs to the active window.
    if (QApplication::activeWindow() != window) {
        window->activateWindow();
        QApplication::setActiveWindow(window);
    }
    if (QApplication::focusWidget() != m_widget)
        m_widget->setFocus(Qt::ActiveWindowFocusReason);
}
