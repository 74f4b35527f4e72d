#pragma once

#include <QImage>
#include <QString>

// Reads a PNG picture compiled into the program (":/images/logo.png"). The reader is told
// the format and never guesses it, so no image plug-in (gif, ico, jpeg ...) is loaded to
// look at the file. A missing or damaged picture gives a null image.
QImage ReadPngResource(const QString& path);
