#pragma once

#include <QBuffer>

// A device that takes the first `capacity` bytes written to it and fails every write after
// that, the way a disk fills up (after KeePassXC's tests/FailDevice.h). The failing write
// leaves `failureErrno` in errno, as a failing system call does; `chunk` caps what a single
// write takes, to exercise short writes.
class FailDevice : public QBuffer {
public:
    FailDevice(qint64 capacity, int failureErrno, qint64 chunk = 0);

protected:
    qint64 writeData(const char* data, qint64 length) override;

private:
    qint64 m_capacity;
    int m_errno;
    qint64 m_chunk;
};
