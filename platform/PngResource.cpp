/*
 * Decodes a picture as PNG, whatever its content looks like.
 */
#include "PngResource.h"

#include <QImageReader>

QImage ReadPngResource(const QString& path) {
    QImageReader reader(path, QByteArrayLiteral("png"));
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}
