#include "FileReplacement.h"

#include "RuntimeError.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The failure a device reports, as the classic numbers have it. Qt reports a full disk as a
// resource error; a device that says nothing more counts as a device I/O error.
RuntimeError writeFailure(const QIODevice& device, int savedErrno, const QString& path) {
    if (savedErrno == 0) {
        const auto* file = qobject_cast<const QFileDevice*>(&device);
        if (file && file->error() == QFileDevice::ResourceError)
            savedErrno = ENOSPC;
    }
    return RuntimeError::fromErrno(savedErrno, path, RuntimeError::DeviceIOError);
}

RuntimeError linkRefused(const QString& path) {
    return RuntimeError(RuntimeError::PathFileAccessError,
                        QStringLiteral("Path/File access error: this name is a link to another "
                                       "place, and Larkspan does not write through links. Remove "
                                       "the link (or move the file it points to in its place), "
                                       "then try again"),
                        path);
}

// The permissions a new file gets: what the user's umask leaves of rw-rw-rw-.
mode_t newFileMode() {
    static const mode_t mode = [] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return mode_t(0666 & ~mask);
    }();
    return mode;
}

// Where a link that the user made leads; the path itself when it is no link.
QString followedPath(const QString& path) {
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    const QString canonical = info.canonicalFilePath();
    // A link to nothing yet: the file is made where it points.
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

} // namespace

bool IsSymbolicLink(const QString& path) {
    struct stat entry {};
    return ::lstat(QFile::encodeName(path).constData(), &entry) == 0 && S_ISLNK(entry.st_mode);
}

void writeChecked(QIODevice& device, const QByteArray& bytes, const QString& path) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        errno = 0;
        const qint64 written = device.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0)
            throw writeFailure(device, errno, path);
        done += qsizetype(written);
    }
    if (auto* file = qobject_cast<QFileDevice*>(&device)) {
        errno = 0;
        if (!file->flush() || file->error() != QFileDevice::NoError)
            throw writeFailure(device, errno, path);
    }
}

FileReplacement::FileReplacement(const QString& path, Links links)
    : m_path(links == Links::Follow ? followedPath(path) : path) {
    const QByteArray target = QFile::encodeName(m_path);
    struct stat existing {};
    const bool exists = ::lstat(target.constData(), &existing) == 0;
    if (exists && S_ISLNK(existing.st_mode))
        throw linkRefused(m_path);
    if (exists && S_ISDIR(existing.st_mode))
        throw RuntimeError::fromErrno(EISDIR, m_path, RuntimeError::PathFileAccessError);

    const QFileInfo info(m_path);
    QByteArray pattern =
        QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName()) + ".XXXXXX";
    errno = 0;
    // mkostemp creates the name exclusively: whatever is planted there makes it try another.
    m_descriptor = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (m_descriptor < 0)
        throw RuntimeError::fromErrno(errno, m_path, RuntimeError::PathFileAccessError);
    m_temporary = QFile::decodeName(pattern);
    // The new file keeps the permissions of the one it replaces.
    const mode_t mode = exists ? mode_t(existing.st_mode & 07777) : newFileMode();
    if (::fchmod(m_descriptor, mode) != 0)
        drop(errno, RuntimeError::PathFileAccessError);
}

FileReplacement::~FileReplacement() {
    discard();
}

void FileReplacement::discard() {
    if (m_descriptor < 0)
        return;
    ::close(m_descriptor);
    m_descriptor = -1;
    ::unlink(QFile::encodeName(m_temporary).constData());
}

void FileReplacement::drop(int savedErrno, int fallback) {
    discard();
    throw RuntimeError::fromErrno(savedErrno, m_path, fallback);
}

void FileReplacement::write(const QByteArray& bytes) {
    if (m_descriptor < 0)
        throw RuntimeError(RuntimeError::BadFileNameOrNumber, m_path);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written =
            ::write(m_descriptor, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            drop(errno, RuntimeError::DeviceIOError);
        if (written == 0)
            drop(ENOSPC, RuntimeError::DeviceIOError);
        done += written;
    }
}

void FileReplacement::commit() {
    if (m_descriptor < 0)
        throw RuntimeError(RuntimeError::BadFileNameOrNumber, m_path);
    // On the disk before it takes the target's place: a crash after the rename must not
    // leave an empty file where the old one was. A file system without sync says EINVAL.
    if (::fsync(m_descriptor) != 0 && errno != EINVAL && errno != EROFS)
        drop(errno, RuntimeError::DeviceIOError);
    if (::close(m_descriptor) != 0 && errno != EINTR) {
        m_descriptor = -1;
        const int saved = errno;
        ::unlink(QFile::encodeName(m_temporary).constData());
        throw RuntimeError::fromErrno(saved, m_path, RuntimeError::DeviceIOError);
    }
    m_descriptor = -1;
    const QByteArray temporary = QFile::encodeName(m_temporary);
    const QByteArray target = QFile::encodeName(m_path);
    // Looked at again just before the rename: a link planted meanwhile is refused too.
    if (IsSymbolicLink(m_path)) {
        ::unlink(temporary.constData());
        throw linkRefused(m_path);
    }
    for (const QString& suffix : m_companions) {
        const QByteArray companion = QFile::encodeName(m_path + suffix);
        if (::unlink(companion.constData()) != 0 && errno != ENOENT) {
            const int saved = errno;
            ::unlink(temporary.constData());
            throw RuntimeError::fromErrno(saved, m_path + suffix,
                                          RuntimeError::PathFileAccessError);
        }
    }
    if (std::rename(temporary.constData(), target.constData()) != 0) {
        const int saved = errno;
        ::unlink(temporary.constData());
        throw RuntimeError::fromErrno(saved, m_path, RuntimeError::PathFileAccessError);
    }
    SyncFolderOf(m_path);
}

void SyncFolderOf(const QString& path) {
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int handle = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0)
        return;
    ::fsync(handle);
    ::close(handle);
}

void RemoveLeftoverReplacements(const QString& folder, const QStringList& names) {
    const QDir dir(folder);
    for (const QString& name : names) {
        // What mkstemp makes of ".<name>.XXXXXX".
        const QStringList leftovers =
            dir.entryList({u'.' + name + QStringLiteral(".??????")}, QDir::Files | QDir::Hidden);
        for (const QString& leftover : leftovers) {
            const QByteArray path = QFile::encodeName(dir.filePath(leftover));
            struct stat info {};
            if (::lstat(path.constData(), &info) == 0 && S_ISREG(info.st_mode) &&
                info.st_uid == ::geteuid())
                ::unlink(path.constData());
        }
    }
}
