// Build tool: makes the pixel file of a PNG picture (PixelPicture.h), for the pictures
// compiled into the program.
//
//   larkspan_pixel_picture PICTURE.png PICTURE.pixels

#include "PixelPicture.h"

#include <QFile>
#include <QImageReader>
#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PICTURE.png PICTURE.pixels\n", argv[0]);
        return 2;
    }
    const QString source = QFile::decodeName(argv[1]);
    const QString target = QFile::decodeName(argv[2]);
    QImageReader reader(source, QByteArrayLiteral("png"));
    const QImage picture = reader.read();
    if (picture.isNull()) {
        std::fprintf(stderr, "%s: cannot read the picture: %s\n", argv[1],
                     qPrintable(reader.errorString()));
        return 1;
    }
    QFile file(target);
    const QByteArray pixels = pixelPictureFile(picture);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(pixels) != pixels.size() || !file.flush()) {
        std::fprintf(stderr, "%s: cannot write the pixel file: %s\n", argv[2],
                     qPrintable(file.errorString()));
        file.remove();
        return 1;
    }
    return 0;
}
