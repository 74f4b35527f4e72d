/*
 * Writes pictures as pixel files and reads them back. Both readers rely on pictureSize to check
 * the header and the exact length before a pixel is touched. ReadPixelResource uses the resource's
 * bytes in place when it can, and otherwise falls back on pixelPicture, which copies them.
 */
#include "PixelPicture.h"

#include <QResource>
#include <cstring>
#include <optional>

namespace {

constexpr char Magic[4] = {'L', 'K', 'P', 'X'};
constexpr quint32 ByteOrderMark = 0x01020304;
constexpr qsizetype HeaderSize = 16;
// Keeps the size sums small: 4096 x 4096 x 4 is 67,108,864 bytes, which also fits an int.
constexpr quint32 LargestSide = 4096;

quint32 wordAt(QByteArrayView file, qsizetype offset) {
    // Copying the bytes works at any alignment. The caller makes sure that four bytes lie at the
    // offset.
    quint32 word = 0;
    std::memcpy(&word, file.data() + offset, sizeof word);
    return word;
}

// The picture's size, when the bytes are a whole pixel file.
std::optional<QSize> pictureSize(QByteArrayView file) {
    if (file.size() < HeaderSize || std::memcmp(file.data(), Magic, sizeof Magic) != 0 ||
        wordAt(file, 4) != ByteOrderMark)
        return std::nullopt;
    const quint32 width = wordAt(file, 8);
    const quint32 height = wordAt(file, 12);
    // The length must match exactly, so a cut or extended file is refused. A 32 x 32 picture needs
    // 16 + 4096 = 4112 bytes.
    if (width == 0 || height == 0 || width > LargestSide || height > LargestSide ||
        file.size() != HeaderSize + qsizetype(width) * qsizetype(height) * 4)
        return std::nullopt;
    return QSize(int(width), int(height));
}

} // namespace

QByteArray pixelPictureFile(const QImage& picture) {
    const QImage pixels = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QByteArray file;
    file.reserve(HeaderSize + qsizetype(pixels.width()) * pixels.height() * 4);
    file.append(Magic, sizeof Magic);
    // This order puts the words at offsets 4, 8 and 12, where pictureSize looks for them.
    for (quint32 word : {ByteOrderMark, quint32(pixels.width()), quint32(pixels.height())})
        file.append(reinterpret_cast<const char*>(&word), sizeof word);
    for (int y = 0; y < pixels.height(); ++y)
        file.append(reinterpret_cast<const char*>(pixels.constScanLine(y)), pixels.width() * 4);
    return file;
}

QImage pixelPicture(QByteArrayView file) {
    const std::optional<QSize> size = pictureSize(file);
    if (!size)
        return QImage();
    QImage picture(*size, QImage::Format_ARGB32_Premultiplied);
    // The image is null when its memory could not be had, and there would be no rows to copy into.
    if (picture.isNull())
        return QImage();
    for (int y = 0; y < size->height(); ++y)
        std::memcpy(picture.scanLine(y),
                    file.data() + HeaderSize + qsizetype(y) * size->width() * 4,
                    size_t(size->width()) * 4);
    return picture;
}

QImage ReadPixelResource(const QString& path) {
    const QResource resource(path);
    if (!resource.isValid())
        return QImage();
    // The uncompressed bytes are a temporary that ends with this statement, so the picture has to
    // be a copy.
    if (resource.compressionAlgorithm() != QResource::NoCompression)
        return pixelPicture(resource.uncompressedData());
    const QByteArrayView file(reinterpret_cast<const char*>(resource.data()),
                              qsizetype(resource.size()));
    const std::optional<QSize> size = pictureSize(file);
    // Rows are read in place where they lie on a 4-byte boundary, as a picture's rows must.
    if (!size || reinterpret_cast<quintptr>(file.data() + HeaderSize) % 4 != 0)
        return pixelPicture(file);
    // The image does not own these bytes. Being made from const data, it copies them before any
    // change, so the resource itself is not written to.
    return QImage(reinterpret_cast<const uchar*>(file.data() + HeaderSize), size->width(),
                  size->height(), qsizetype(size->width()) * 4,
                  QImage::Format_ARGB32_Premultiplied);
}
