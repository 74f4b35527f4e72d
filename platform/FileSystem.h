#pragma once

#include <QString>

// File-system operations on full paths; every failure is thrown as a RuntimeError.

// An ordinary file: a folder of that name, or a hidden file, counts as absent.
bool FileExists(const QString& path);
// Anything of that name, a file or a folder.
bool PathExists(const QString& path);
void MakeFolder(const QString& path);
// Replaces the destination whole, through a checked temporary copy beside it: a failure
// (a full disk included) leaves the previous destination as it was.
void CopyFile(const QString& from, const QString& to);
void DeleteFile(const QString& path);
