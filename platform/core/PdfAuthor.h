#pragma once

#include <QByteArray>
#include <QString>

// Qt's PDF writer names a document's title and creator but not its author. This adds the
// author the way PDF files are amended: an update appended to the file that gives the
// document information a new version with /Author, leaving every earlier byte as it was.
// Returns the amended file, or an empty array when the file's end is not as Qt writes it.
QByteArray withPdfAuthor(const QByteArray& pdf, const QString& author);

// True when the bytes are a PDF file written to its end: not empty, the "%PDF-" header first,
// and a trailer ("startxref" and the offset of the cross-reference section) closed by
// "%%EOF", with at most a line end after it. A file cut short by a full disk fails this:
// whatever is lost, it is the end.
bool isCompletePdf(const QByteArray& pdf);

// The file to keep from a finished draft: with the author added where that works, the draft
// as it is where it does not (the author is decoration). Empty when the draft itself is not a
// complete PDF.
QByteArray finishedPdf(const QByteArray& draft, const QString& author);
