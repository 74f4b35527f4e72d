#include "LarkspanForm.h"
#include "PngResource.h"
#include "TestSupport.h"

#include <QFile>
#include <QImageReader>

namespace {

// The image plug-ins that this process has loaded, from its own memory map.
QStringList loadedImagePlugins() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("(no /proc/self/maps)")};
    QStringList plugins;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const qsizetype at = line.indexOf("/imageformats/");
        if (at >= 0 && !plugins.contains(QString::fromUtf8(line.mid(at))))
            plugins << QString::fromUtf8(line.mid(at));
    }
    return plugins;
}

} // namespace

class PicturesTest : public QObject {
    Q_OBJECT
private slots:
    // Runs first, while nothing else in this process has read a picture.
    void compiledInPicturesAreReadWithoutImagePlugins();
    void damagedOrMissingPictureGivesANullImage();
    void smallIconsAreBroadEnoughToReadAtTheirSize_data();
    void smallIconsAreBroadEnoughToReadAtTheirSize();
};

void PicturesTest::compiledInPicturesAreReadWithoutImagePlugins() {
    QCOMPARE(loadedImagePlugins(), QStringList{});

    // The window's icon in every size that is installed, each drawn for that size.
    const QIcon icon = ProgramIcon();
    const QList<QSize> sizes{{16, 16}, {24, 24}, {32, 32}, {48, 48}, {256, 256}};
    QCOMPARE(icon.availableSizes(), sizes);
    QList<QImage> pictures{LogoPicture().toImage()};
    QCOMPARE(pictures[0].size(), QSize(128, 128));
    for (const QSize& size : sizes) {
        pictures << icon.pixmap(size).toImage();
        QCOMPARE(pictures.last().size(), size);
        QVERIFY(pictures.last().hasAlphaChannel());
    }
    // The pictures are not blank: the top of the bloom is violet in all.
    for (const QImage& picture : pictures) {
        const QColor bloom = picture.pixelColor(picture.width() / 2, picture.height() / 8);
        QVERIFY2(bloom.blue() > bloom.green() && bloom.alpha() == 255, qPrintable(bloom.name()));
    }
    QCOMPARE(loadedImagePlugins(), QStringList{});

    // The check can see plug-ins: a reader left to guess the format loads them, where
    // this Qt has any.
    QImageReader guessing(QStringLiteral(":/images/logo.png"));
    QVERIFY(!guessing.read().isNull());
    if (QImageReader::supportedImageFormats().contains("gif"))
        QVERIFY(!loadedImagePlugins().isEmpty());
}

void PicturesTest::damagedOrMissingPictureGivesANullImage() {
    QTemporaryDir folder;
    const QString damaged = folder.filePath(QStringLiteral("damaged.png"));
    writeTestFile(damaged, "\x89PNG\r\n\x1a\n not really");
    const QString gif = folder.filePath(QStringLiteral("picture.png"));
    writeTestFile(
        gif, QByteArray::fromBase64("R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7"));

    QVERIFY(ReadPngResource(damaged).isNull());
    QVERIFY(ReadPngResource(folder.filePath(QStringLiteral("missing.png"))).isNull());
    // Another format under a PNG name is not guessed at.
    QVERIFY(ReadPngResource(gif).isNull());
}

void PicturesTest::smallIconsAreBroadEnoughToReadAtTheirSize_data() {
    QTest::addColumn<int>("side");
    for (int side : {16, 24, 32})
        QTest::addRow("%d px", side) << side;
}

// The logo made that small is a thin spike across a third of the width, which a taskbar
// shows as a smudge: the small icons are drawn for their size, the bloom across most of it.
void PicturesTest::smallIconsAreBroadEnoughToReadAtTheirSize() {
    QFETCH(int, side);
    const QImage picture = ProgramIcon().pixmap(QSize(side, side)).toImage();
    int left = side;
    int right = -1;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const QColor colour = picture.pixelColor(x, y);
            if (colour.alpha() > 128 && colour.blue() > colour.green()) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    QVERIFY2(
        right - left + 1 >= side * 3 / 4,
        qPrintable(QStringLiteral("the bloom spans %1 of %2 px").arg(right - left + 1).arg(side)));
}

LARKSPAN_TEST_MAIN(PicturesTest)
#include "tst_pictures.moc"
