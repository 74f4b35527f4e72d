#include "FileSystem.h"

#include "RuntimeError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>

bool FileExists(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && info.isFile() && !info.isHidden();
}

bool PathExists(const QString& path) { return QFileInfo::exists(path); }

void MakeFolder(const QString& path) {
    errno = 0;
    if (!QDir().mkdir(path))
        throw RuntimeError::fromErrno(errno, path, RuntimeError::PathFileAccessError);
}

void CopyFile(const QString& from, const QString& to) {
    QFile source(from);
    errno = 0;
    if (!source.open(QIODevice::ReadOnly))
        throw RuntimeError::fromErrno(errno, from, RuntimeError::FileNotFound);
    QSaveFile target(to);
    errno = 0;
    if (!target.open(QIODevice::WriteOnly))
        throw RuntimeError::fromErrno(errno, to, RuntimeError::PathFileAccessError);
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(64 * 1024);
        errno = 0;
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError)
            throw RuntimeError::fromErrno(errno, from, RuntimeError::PathFileAccessError);
        if (target.write(chunk) != chunk.size())
            throw RuntimeError::fromErrno(errno, to, RuntimeError::DiskFull);
    }
    errno = 0;
    if (!target.commit())
        throw RuntimeError::fromErrno(errno, to, RuntimeError::PathFileAccessError);
}

void DeleteFile(const QString& path) {
    errno = 0;
    if (!QFile::remove(path))
        throw RuntimeError::fromErrno(errno, path, RuntimeError::PathFileAccessError);
}
