/*
 * Puts off loading the two tool bar extension icons until their picture is needed. ProgramStyle
 * answers for them with an icon built on an engine that holds only the style, the icon's number
 * and the widget; painting, measuring and pixmap calls go through icon(), which asks the base
 * style once and keeps the result. Other icons come straight from QProxyStyle.
 */
#include "ProgramStyle.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>

namespace {

// One of the style's own icons, fetched from the style the first time it is drawn or
// measured.
class FetchedWhenDrawn : public QIconEngine {
public:
    FetchedWhenDrawn(QStyle* style, QStyle::StandardPixmap which, const QWidget* widget)
        : m_style(style), m_which(which), m_widget(const_cast<QWidget*>(widget)) {}

    // A copy made before the first fetch does a fetch of its own; a later one takes the icon
    // along.
    QIconEngine* clone() const override { return new FetchedWhenDrawn(*this); }
    QString key() const override { return QStringLiteral("FetchedWhenDrawn"); }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return icon().availableSizes(mode, state);
    }

private:
    const QIcon& icon() {
        if (!m_fetched) {
            // Set before the fetch and never cleared: if the style is gone, the icon stays empty.
            m_fetched = true;
            if (m_style)
                m_icon = m_style->standardIcon(m_which, nullptr, m_widget);
        }
        return m_icon;
    }

    // Becomes null when the style is destroyed, which an icon can outlive.
    QPointer<QStyle> m_style;
    QStyle::StandardPixmap m_which;
    QPointer<QWidget> m_widget;
    bool m_fetched = false;
    QIcon m_icon;
};

class ProgramStyle : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                       const QWidget* widget) const override {
        // The engine gets the base style, because asking this one would return another deferred
        // icon.
        if (which == SP_ToolBarHorizontalExtensionButton ||
            which == SP_ToolBarVerticalExtensionButton)
            return QIcon(new FetchedWhenDrawn(baseStyle(), which, widget));
        return QProxyStyle::standardIcon(which, option, widget);
    }
};

} // namespace

void installProgramStyle() {
    QApplication::setStyle(new ProgramStyle);
}
