/*
 * Checks the bytes its QBuffer already holds against the capacity on each write, and opens itself
 * on construction.
 */
#include "FailDevice.h"

#include <algorithm>
#include <cerrno>

FailDevice::FailDevice(qint64 capacity, int failureErrno, qint64 chunk)
    : m_capacity(capacity), m_errno(failureErrno), m_chunk(chunk) {
    open(QIODevice::WriteOnly);
}

qint64 FailDevice::writeData(const char* data, qint64 length) {
    const qint64 room = m_capacity - buffer().size();
    if (room <= 0) {
        setErrorString(QStringLiteral("FAILDEVICE"));
        errno = m_errno;
        return -1;
    }
    // With capacity 10 and 8 bytes held, a write of 5 takes 2.
    qint64 take = std::min(length, room);
    if (m_chunk > 0)
        take = std::min(take, m_chunk);
    return QBuffer::writeData(data, take);
}
