#pragma once

#include "FileReplacement.h"

#include <QString>
#include <QStringList>

// File-system operations on full paths; every failure is thrown as a RuntimeError.

// An ordinary file: a folder of that name, or a hidden file, counts as absent.
bool FileExists(const QString& path);
// Anything of that name, a file or a folder.
bool PathExists(const QString& path);
void MakeFolder(const QString& path);
// Replaces the destination whole, through a checked temporary copy beside it: a failure
// (a full disk included) leaves the previous destination as it was. A link at the
// destination is refused unless `links` says to follow it; the companions are the
// destination's own files that go when it is replaced (FileReplacement).
void CopyFile(const QString& from, const QString& to,
              FileReplacement::Links links = FileReplacement::Links::Refuse,
              const QStringList& companionSuffixes = {});
void DeleteFile(const QString& path);
// Removes whatever has this name without following it: a file, a link (never what it points
// to) or an empty folder. A folder with something in it is left alone and refused (75).
void RemoveEntry(const QString& path);
// Creates a new file with these bytes, readable by the user alone. It is created exclusively
// and never through a link: whatever already has the name makes it fail.
void WriteNewFile(const QString& path, const QByteArray& bytes);
