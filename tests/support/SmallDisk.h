#pragma once

#include <QString>

// A tiny file system of its own (tmpfs) mounted on a folder for the object's lifetime, so
// that a test can fill it up and meet a real full disk. Mounting needs root (CI runs as
// root); where it is not allowed, mounted() is false and reason() says why, for a QSKIP.
// Whatever was in the folder is hidden while the disk is mounted.
class SmallDisk {
public:
    static constexpr qint64 PageSize = 4096;

    explicit SmallDisk(QString folder, qint64 size = 64 * 1024);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }
    QString reason() const { return m_reason; }

    // Takes up the free space with a filler file until only `leave` bytes (whole pages) are
    // left; fill(0) makes the disk full.
    void fill(qint64 leave = 0);
    // Removes the filler: the disk has room again.
    void empty();
    qint64 freeBytes() const;
    // Mounts the disk again read-only (false when that fails), or writable again.
    bool makeReadOnly(bool readOnly = true);
    QString fillerPath() const;

private:
    QString m_folder;
    bool m_mounted = false;
    QString m_reason;
};
