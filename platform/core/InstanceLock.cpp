#include "InstanceLock.h"

#include <QCoreApplication>
#include <QFile>
#include <QSysInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

InstanceLock::InstanceLock(QString path) : m_path(std::move(path)) {}

InstanceLock::~InstanceLock() {
    if (m_descriptor < 0)
        return;
    // Removed while still locked, so that no other copy can lock the old file meanwhile.
    if (descriptorIsAtPath())
        ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_descriptor);
}

bool InstanceLock::descriptorIsAtPath() const {
    struct stat opened {};
    struct stat atPath {};
    return ::fstat(m_descriptor, &opened) == 0 &&
           ::lstat(QFile::encodeName(m_path).constData(), &atPath) == 0 &&
           opened.st_dev == atPath.st_dev && opened.st_ino == atPath.st_ino;
}

namespace {

// True when something other than a plain file has the name: a link (to anything, or to
// nothing), a folder, a pipe. The program never makes one there.
bool somethingElseIsThere(const QByteArray& path) {
    struct stat entry {};
    return ::lstat(path.constData(), &entry) == 0 && !S_ISREG(entry.st_mode);
}

// Opens the lock file, making it when it is not there. A file that this user may not write
// (another user's lock in a shared folder, a read-only medium) is opened for reading: an
// flock() needs no more, so such a lock still keeps a second copy out.
int openLockFile(const QByteArray& path, bool& writable) {
    // Never through a link: the file may be written below.
    int descriptor = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    writable = descriptor >= 0;
    if (descriptor < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
        descriptor = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    return descriptor;
}

} // namespace

InstanceLock::Outcome InstanceLock::take() {
    if (m_descriptor >= 0)
        return Outcome::Taken;
    const QByteArray path = QFile::encodeName(m_path);
    bool writable = false;
    // A copy that is ending removes the file while it still holds it: the lock counts only
    // on the file that is at the path, so a lock won on a removed file is tried again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (somethingElseIsThere(path))
            return Outcome::NotAFile;
        const int descriptor = openLockFile(path, writable);
        if (descriptor < 0)
            return somethingElseIsThere(path) ? Outcome::NotAFile : Outcome::Unavailable;
        if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(descriptor);
            return error == EWOULDBLOCK ? Outcome::HeldElsewhere : Outcome::Unavailable;
        }
        m_descriptor = descriptor;
        if (descriptorIsAtPath())
            break;
        ::close(descriptor);
        m_descriptor = -1;
    }
    if (m_descriptor < 0)
        return Outcome::Unavailable;
    // Who holds it, for a person or a tool that looks; the lock itself does not depend on
    // it, so a write that fails (a full disk) is of no consequence. Only a plain file of its
    // own is written: never a file that is also known under another name.
    struct stat opened {};
    if (!writable || ::fstat(m_descriptor, &opened) != 0 || !S_ISREG(opened.st_mode) ||
        opened.st_nlink != 1)
        return Outcome::Taken;
    const QByteArray owner = QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                             QCoreApplication::applicationName().toUtf8() + '\n' +
                             QSysInfo::machineHostName().toUtf8() + '\n';
    if (::ftruncate(m_descriptor, 0) == 0) {
        const ssize_t written = ::pwrite(m_descriptor, owner.constData(), owner.size(), 0);
        Q_UNUSED(written);
    }
    return Outcome::Taken;
}
