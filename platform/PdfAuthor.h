#pragma once

#include <QByteArray>
#include <QString>

// Qt's PDF writer names a document's title and creator but not its author. This adds the
// author the way PDF files are amended: an update appended to the file that gives the
// document information a new version with /Author, leaving every earlier byte as it was.
// Returns the amended file, or an empty array when the file's end is not as Qt writes it.
QByteArray withPdfAuthor(const QByteArray& pdf, const QString& author);
