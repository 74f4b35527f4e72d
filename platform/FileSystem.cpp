/*
 * Wraps Qt's file calls so that a failure surfaces as an exception carrying the system's error
 * code and the path concerned. The two lookups throw nothing and answer yes or no.
 */
#include "FileSystem.h"

#include "FileReplacement.h"
#include "RuntimeError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

bool FileExists(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && info.isFile() && !info.isHidden();
}

bool PathExists(const QString& path) { return QFileInfo::exists(path); }

void MakeFolder(const QString& path) {
    // Cleared first, so that a failure which sets no errno is not reported with the code of an
    // earlier, unrelated call.
    errno = 0;
    if (!QDir().mkdir(path))
        throw RuntimeError::fromErrno(errno, path, RuntimeError::PathFileAccessError);
}

void CopyFile(const QString& from, const QString& to) {
    QFile source(from);
    errno = 0;
    if (!source.open(QIODevice::ReadOnly))
        throw RuntimeError::fromErrno(errno, from, RuntimeError::FileNotFound);
    // The copy is written beside the destination and checked before it replaces it, so a
    // full disk never leaves a torn copy.
    FileReplacement target(to);
    for (;;) {
        errno = 0;
        const QByteArray chunk = source.read(64 * 1024);
        // read() gives an empty array both at the end and on an error, so the error is tested
        // before the empty chunk ends the loop. A 150 KiB file comes as 64, 64 and 22 KiB, then
        // empty.
        if (source.error() != QFileDevice::NoError)
            throw RuntimeError::fromErrno(errno, from, RuntimeError::PathFileAccessError);
        if (chunk.isEmpty())
            break;
        target.write(chunk);
    }
    // Reached only once the whole source has been read; an exception before this point skips the
    // commit.
    target.commit();
}

void DeleteFile(const QString& path) {
    errno = 0;
    if (!QFile::remove(path))
        throw RuntimeError::fromErrno(errno, path, RuntimeError::PathFileAccessError);
}
