#include "FileReplacement.h"

#include "RuntimeError.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <fcntl.h>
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

} // namespace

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

FileReplacement::FileReplacement(const QString& path)
    : m_path(path), m_file(std::make_unique<QSaveFile>(path)) {
    // Unbuffered: every write reaches the file at once, so its failure is seen at once.
    errno = 0;
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        drop(errno, RuntimeError::PathFileAccessError);
}

FileReplacement::~FileReplacement() {
    // QSaveFile removes its temporary file when it is destroyed uncommitted.
    if (m_file && m_file->isOpen())
        m_file->cancelWriting();
}

void FileReplacement::drop(int savedErrno, int fallback) {
    const RuntimeError failure = RuntimeError::fromErrno(savedErrno, m_path, fallback);
    if (m_file && m_file->isOpen())
        m_file->cancelWriting();
    m_file.reset();
    throw failure;
}

void FileReplacement::write(const QByteArray& bytes) {
    if (!m_file)
        throw RuntimeError(RuntimeError::BadFileNameOrNumber, m_path);
    try {
        writeChecked(*m_file, bytes, m_path);
    } catch (const RuntimeError&) {
        m_file->cancelWriting();
        m_file.reset();
        throw;
    }
}

void FileReplacement::commit() {
    if (!m_file)
        throw RuntimeError(RuntimeError::BadFileNameOrNumber, m_path);
    errno = 0;
    if (!m_file->flush() || m_file->error() != QFileDevice::NoError)
        drop(errno, RuntimeError::DeviceIOError);
    // On the disk before it takes the target's place: a crash after the rename must not
    // leave an empty file where the old one was. A file system without sync says EINVAL.
    const int handle = m_file->handle();
    if (handle >= 0 && ::fsync(handle) != 0 && errno != EINVAL && errno != EROFS)
        drop(errno, RuntimeError::DeviceIOError);
    errno = 0;
    if (!m_file->commit()) {
        const int savedErrno = errno;
        m_file.reset();
        throw RuntimeError::fromErrno(savedErrno, m_path, RuntimeError::PathFileAccessError);
    }
    m_file.reset();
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
