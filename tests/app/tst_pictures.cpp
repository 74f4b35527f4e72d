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
};

void PicturesTest::compiledInPicturesAreReadWithoutImagePlugins() {
    QCOMPARE(loadedImagePlugins(), QStringList{});

    const QImage icon = ReadPngResource(QStringLiteral(":/images/icon.png"));
    const QPixmap logo = LogoPicture();

    QCOMPARE(icon.size(), QSize(64, 64));
    QCOMPARE(logo.size(), QSize(128, 128));
    QVERIFY(icon.hasAlphaChannel());
    // The pictures are not blank: the top of the bloom is violet in both.
    for (const QImage& picture : {icon, logo.toImage()}) {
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

LARKSPAN_TEST_MAIN(PicturesTest)
#include "tst_pictures.moc"
