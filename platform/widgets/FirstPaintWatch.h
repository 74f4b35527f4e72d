#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>
#include <functional>
#include <utility>

// Watches the whole application for the first paint of any widget (of `window` only, when
// one is given) and hands that widget's window to `painted`, once. Header-only, so that a bare Qt
// program (the start-up benchmark's yardstick) can note its first paint by exactly the same means
// as Larkspan's
// --check-start without linking anything of Larkspan.
class FirstPaintWatch : public QObject {
public:
    explicit FirstPaintWatch(std::function<void(QWidget* window)> painted,
                             QObject* parent = nullptr, const QWidget* window = nullptr)
        : QObject(parent), m_painted(std::move(painted)), m_window(window) {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            QWidget* window = static_cast<QWidget*>(watched)->window();
            if (m_window && window != m_window)
                return false;
            QCoreApplication::instance()->removeEventFilter(this);
            m_painted(window);
        }
        return false;
    }

private:
    std::function<void(QWidget*)> m_painted;
    const QWidget* m_window;
};
