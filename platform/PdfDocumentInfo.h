#pragma once

#include <QString>

// Sets the author in the document information of a PDF file that Qt has written, which
// has no setting for it. The change is appended to the file as an incremental update, so
// everything written before stays byte for byte; the file is replaced whole. A file that
// cannot be read, updated or written is a RuntimeError naming it.
void setPdfAuthor(const QString& path, const QString& author);
