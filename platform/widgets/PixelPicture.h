#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QString>

// The pictures compiled into the program (the logo, the window's icon) are kept as their
// pixels, ready to draw, not as PNG files: decoding a PNG goes through Qt's image reader,
// which first looks through every image plug-in installed (about 1.5 ms on the way to the
// splash). The build makes the pixel files from the PNG files in the source tree
// (resources/PixelPictureTool.cpp).
//
// A pixel file is a 16-byte header and the pixels:
//   "LKPX"                    4 bytes
//   0x01020304                4 bytes, in the byte order of the machine that made the file
//   width, height             4 bytes each, in that byte order, 1 to 4096 each
//   width x height pixels     4 bytes each, row by row from the top, premultiplied ARGB
//                             (QImage::Format_ARGB32_Premultiplied)
// The build makes the files for the machine it builds for, so the byte order is always the
// program's own; a file of the other byte order is refused like a damaged one.

// The pixel file of a picture.
QByteArray pixelPictureFile(const QImage& picture);

// The picture a pixel file holds; a null image when the bytes are not a whole pixel file.
// The picture is a copy of the bytes, so they need not outlive it.
QImage pixelPicture(QByteArrayView file);

// The picture held by a pixel file compiled into the program (":/images/logo.pixels").
// The picture's pixels stay where they lie in the executable; a missing or damaged file
// gives a null image.
QImage ReadPixelResource(const QString& path);
