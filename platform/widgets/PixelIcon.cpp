/*
 * Supplies an icon's pixmaps from a map of side lengths to pixel files. Both pixmap and paint pick
 * a drawn size through drawnSideFor, fetch it through the cache in picture, and scale it when the
 * side differs.
 */
#include "PixelIcon.h"

#include "PixelPicture.h"

#include <QIconEngine>
#include <QPainter>

namespace {

class PixelIconEngine : public QIconEngine {
public:
    explicit PixelIconEngine(QMap<int, QString> pictures) : m_pictures(std::move(pictures)) {}

    QIconEngine* clone() const override { return new PixelIconEngine(*this); }
    QString key() const override { return QStringLiteral("PixelIconEngine"); }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (int side : m_pictures.keys())
            sizes << QSize(side, side);
        return sizes;
    }

    // Any size can be made by scaling, so the answer is the largest square that fits the request,
    // not one of the drawn sizes.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = std::min(size.width(), size.height());
        return QSize(side, side);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = std::min(size.width(), size.height());
        // drawnSideFor needs at least one picture, because lastKey may not be called on an empty
        // map.
        if (side <= 0 || m_pictures.isEmpty())
            return QPixmap();
        QImage image = picture(drawnSideFor(side));
        if (image.width() != side)
            image = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return QPixmap::fromImage(image);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        // The rectangle is in logical units: 16 by 16 at a ratio of 2 asks for 32 pixels, and
        // setting the ratio on the pixmap draws them 16 wide again.
        const qreal scale = painter->device()->devicePixelRatio();
        QPixmap drawn = pixmap(rect.size() * scale, mode, state);
        drawn.setDevicePixelRatio(scale);
        painter->drawPixmap(rect.topLeft(), drawn);
    }

private:
    // The smallest picture at least as large, else the largest.
    int drawnSideFor(int side) const {
        // With pictures of 16, 32 and 48, a side of 24 takes 32 and is scaled down, while 64 takes
        // 48 and is scaled up.
        const auto larger = m_pictures.lowerBound(side);
        return larger != m_pictures.cend() ? larger.key() : m_pictures.lastKey();
    }

    QImage picture(int side) {
        auto known = m_images.constFind(side);
        // A null image from a failed read is kept as well, so the file is not tried again.
        if (known == m_images.cend())
            known = m_images.insert(side, ReadPixelResource(m_pictures.value(side)));
        return *known;
    }

    QMap<int, QString> m_pictures;
    QMap<int, QImage> m_images;
};

} // namespace

QIcon PixelIcon(const QMap<int, QString>& pictures) {
    return QIcon(new PixelIconEngine(pictures));
}
