/*
 * Checks, copies, deletes and creates entries by full path, turning errno into a RuntimeError
 * wherever an operation fails. Before each Qt call whose errno is used, errno is set to 0, so that
 * a failure that sets none gets the fallback number and not one left by an earlier call. Copying
 * goes through FileReplacement, while RemoveEntry and WriteNewFile make system calls themselves
 * because they must act on the name and not on what a link points to.
 */
#include "FileSystem.h"

#include "FileReplacement.h"
#include "RuntimeError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool FileExists(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && info.isFile() && !info.isHidden();
}

bool PathExists(const QString& path) {
    // A link is followed here, so one that points to nothing counts as absent.
    return QFileInfo::exists(path);
}

void MakeFolder(const QString& path) {
    errno = 0;
    if (!QDir().mkdir(path))
        throw RuntimeError::fromErrno(errno, path, RuntimeError::PathFileAccessError);
}

void CopyFile(const QString& from, const QString& to, FileReplacement::Links links,
              const QStringList& companionSuffixes) {
    QFile source(from);
    errno = 0;
    if (!source.open(QIODevice::ReadOnly))
        throw RuntimeError::fromErrno(errno, from, RuntimeError::FileNotFound);
    // The copy is written beside the destination and checked before it replaces it, so a
    // full disk never leaves a torn copy.
    FileReplacement target(to, links);
    // Set before commit, which is when the companions are removed.
    target.setCompanionSuffixes(companionSuffixes);
    for (;;) {
        errno = 0;
        const QByteArray chunk = source.read(64 * 1024);
        // An empty chunk can mean the end or a failed read, so the error is checked first.
        // Otherwise a read error halfway would commit a shortened copy as if it were whole.
        if (source.error() != QFileDevice::NoError)
            throw RuntimeError::fromErrno(errno, from, RuntimeError::PathFileAccessError);
        if (chunk.isEmpty())
            break;
        target.write(chunk);
    }
    target.commit();
}

void DeleteFile(const QString& path) {
    errno = 0;
    if (!QFile::remove(path))
        throw RuntimeError::fromErrno(errno, path, RuntimeError::PathFileAccessError);
}

void RemoveEntry(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat entry {};
    // lstat looks at the link itself, so a link to a folder goes to unlink below and not to rmdir.
    if (::lstat(name.constData(), &entry) != 0) {
        if (errno == ENOENT)
            return;
        throw RuntimeError::fromErrno(errno, path, RuntimeError::PathFileAccessError);
    }
    if (S_ISDIR(entry.st_mode)) {
        if (::rmdir(name.constData()) == 0)
            return;
        // POSIX lets a system report a folder that is not empty with either code.
        if (errno == ENOTEMPTY || errno == EEXIST)
            throw RuntimeError(RuntimeError::PathFileAccessError,
                               QStringLiteral("Path/File access error: a folder with files in it "
                                              "has this name"),
                               path);
        throw RuntimeError::fromErrno(errno, path, RuntimeError::PathFileAccessError);
    }
    // Something else may have removed the entry since the lstat; it is gone, which is what was
    // asked.
    if (::unlink(name.constData()) != 0 && errno != ENOENT)
        throw RuntimeError::fromErrno(errno, path, RuntimeError::PathFileAccessError);
}

void WriteNewFile(const QString& path, const QByteArray& bytes) {
    const QByteArray name = QFile::encodeName(path);
    const int fd =
        ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw RuntimeError::fromErrno(errno, path, RuntimeError::PathFileAccessError);
    qsizetype done = 0;
    int failure = 0;
    while (done < bytes.size()) {
        // One call may take only part of the bytes, so the loop goes on from what is done.
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // A write of 0 bytes sets no errno; it is reported as a full disk.
            failure = written < 0 ? errno : ENOSPC;
            break;
        }
        done += written;
    }
    // Closing can bring out a write error that was held back. An earlier failure is kept, being
    // the cause.
    if (::close(fd) != 0 && failure == 0)
        failure = errno;
    if (failure != 0) {
        // What this call created goes again: no half-written file is left behind.
        ::unlink(name.constData());
        throw RuntimeError::fromErrno(failure, path, RuntimeError::DeviceIOError);
    }
}
