/*
 * Mounts a tmpfs in the constructor and detaches it in the destructor if the mount worked;
 * otherwise the reason is kept and the folder is left as it was. fill and empty share one filler
 * file on the disk: fill writes it until the disk refuses more, then cuts it back by the space to
 * leave.
 */
#include "SmallDisk.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

SmallDisk::SmallDisk(QString folder, qint64 size) : m_folder(std::move(folder)) {
    if (::geteuid() != 0) {
        m_reason = QStringLiteral("mounting a small tmpfs needs root (euid %1): no full-disk test")
                       .arg(::geteuid());
        return;
    }
    const QByteArray options = QStringLiteral("size=%1,mode=0755").arg(size).toLatin1();
    if (::mount("tmpfs", QFile::encodeName(m_folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                options.constData()) != 0) {
        m_reason =
            QStringLiteral("mounting a small tmpfs is not permitted here (%1): no full-disk test")
                .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_mounted = true;
}

SmallDisk::~SmallDisk() {
    // MNT_DETACH takes the mount away even while a file on it is still open, where a plain unmount
    // would fail as busy.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

QString SmallDisk::fillerPath() const {
    return m_folder + QStringLiteral("/.filler");
}

qint64 SmallDisk::freeBytes() const {
    struct statvfs info {};
    if (::statvfs(QFile::encodeName(m_folder).constData(), &info) != 0)
        return -1;
    // f_bavail counts blocks of f_frsize bytes, so the product is in bytes.
    return qint64(info.f_bavail) * qint64(info.f_frsize);
}

void SmallDisk::fill(qint64 leave) {
    // An earlier filler goes first, so its pages count as free and fill can be called repeatedly
    // with different sizes.
    empty();
    const int fd =
        ::open(QFile::encodeName(fillerPath()).constData(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    if (fd < 0)
        qFatal("cannot create the filler: %s", std::strerror(errno));
    const QByteArray page(PageSize, 'f');
    // Every page that is free goes to the filler, then the ones asked for are given back.
    while (::write(fd, page.constData(), size_t(page.size())) > 0) {
    }
    // The file's end tells what was really taken, as the last write may have been a short one.
    const off_t filled = ::lseek(fd, 0, SEEK_END);
    // Rounds up to whole pages: 0 stays 0, 1 gives 4096 and 4097 gives 8192. The cap at filled
    // below keeps the new length from going under zero.
    const qint64 giveBack = (leave + PageSize - 1) / PageSize * PageSize;
    if (::ftruncate(fd, filled - off_t(std::min<qint64>(giveBack, filled))) != 0)
        qFatal("cannot shorten the filler: %s", std::strerror(errno));
    ::close(fd);
}

bool SmallDisk::makeReadOnly(bool readOnly) {
    // A remount replaces the flags, so the two from the first mount are repeated here or they
    // would be lost.
    const unsigned long flags = MS_REMOUNT | MS_NOSUID | MS_NODEV | (readOnly ? MS_RDONLY : 0);
    return m_mounted &&
           ::mount("tmpfs", QFile::encodeName(m_folder).constData(), "tmpfs", flags, nullptr) == 0;
}

// The result is ignored because a missing filler is normal, as on the first fill.
void SmallDisk::empty() {
    ::unlink(QFile::encodeName(fillerPath()).constData());
}
