#include "LarkspanForm.h"
#include "PixelPicture.h"
#include "ProgramStyle.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QMainWindow>
#include <QMenuBar>
#include <QProxyStyle>
#include <QToolButton>
#include <cstring>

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

// A file of the source tree.
QString pngFile(const QString& path) {
    return QDir(QStringLiteral(LARKSPAN_SOURCE_DIR)).filePath(path);
}

} // namespace

class PicturesTest : public QObject {
    Q_OBJECT
private slots:
    // Runs first, while nothing else in this process has read a picture.
    void compiledInPicturesAreReadWithoutImagePlugins();
    void menuBarFetchesItsOverflowPictureOnlyWhenDrawn();
    void compiledInPicturesHoldThePixelsOfTheirPngFiles();
    void damagedPixelFileGivesANullImage_data();
    void damagedPixelFileGivesANullImage();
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
}

// Qt's menu bar asks the style for its overflow button's picture as it is made; under the
// program's style the picture is fetched only when the button is drawn, and it is then the
// platform style's own.
void PicturesTest::menuBarFetchesItsOverflowPictureOnlyWhenDrawn() {
    installProgramStyle();
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("&File"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* overflow = window.menuBar()->findChild<QToolButton*>();
    QVERIFY(overflow);
    QCOMPARE(loadedImagePlugins(), QStringList{});

    const QImage drawn = overflow->icon().pixmap(QSize(16, 16)).toImage();
    QVERIFY(!drawn.isNull());
    QCOMPARE(drawn, qobject_cast<QProxyStyle*>(QApplication::style())
                        ->baseStyle()
                        ->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton)
                        .pixmap(QSize(16, 16))
                        .toImage());

    // The check can see plug-ins: a reader left to guess the format loads them, where
    // this Qt has any.
    QImageReader guessing(pngFile(QStringLiteral("resources/images/logo.png")));
    QVERIFY(!guessing.read().isNull());
    if (QImageReader::supportedImageFormats().contains("gif"))
        QVERIFY(!loadedImagePlugins().isEmpty());
}

// The build turns the PNG files into pixel files: what the program draws is what the PNG
// files hold, pixel for pixel, transparency included.
void PicturesTest::compiledInPicturesHoldThePixelsOfTheirPngFiles() {
    const auto png = [](const QString& path) {
        return QImage(pngFile(path)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    const QImage logo = ReadPixelResource(QStringLiteral(":/images/logo.pixels"));
    QCOMPARE(logo.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(logo, png(QStringLiteral("resources/images/logo.png")));
    QCOMPARE(LogoPicture().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), logo);
    for (int side : {16, 24, 32, 48, 256}) {
        const QImage icon = ReadPixelResource(QStringLiteral(":/images/icon-%1.pixels").arg(side));
        QCOMPARE(icon,
                 png(QStringLiteral("packaging/icons/example.quorvane.Larkspan-%1.png").arg(side)));
        QCOMPARE(ProgramIcon().pixmap(QSize(side, side)).toImage(), icon);
    }
    QVERIFY(ReadPixelResource(QStringLiteral(":/images/missing.pixels")).isNull());
}

void PicturesTest::damagedPixelFileGivesANullImage_data() {
    QImage picture(3, 2, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(120, 40, 200, 128));
    const QByteArray whole = pixelPictureFile(picture);
    QCOMPARE(pixelPicture(whole), picture);

    const auto withWord = [&](int offset, quint32 word) {
        QByteArray file = whole;
        std::memcpy(file.data() + offset, &word, sizeof word);
        return file;
    };
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("header only") << whole.left(16);
    QTest::newRow("last pixel cut short") << whole.chopped(1);
    QTest::newRow("a byte too many") << whole + '\0';
    QTest::newRow("not a pixel file") << QByteArray("\x89PNG\r\n\x1a\n not really at all.");
    QTest::newRow("other byte order") << withWord(4, 0x04030201);
    QTest::newRow("no width") << withWord(8, 0);
    QTest::newRow("no height") << withWord(12, 0);
    // A side far beyond any picture of the program.
    QTest::newRow("huge size") << withWord(8, 0x40000001);
}

void PicturesTest::damagedPixelFileGivesANullImage() {
    QFETCH(QByteArray, file);
    QVERIFY(pixelPicture(file).isNull());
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
