#pragma once

#include <QString>

// The lock by which copies of the program on the same data folder see each other: an
// flock() on a small file. The kernel lets go of it when the process ends, however it ends,
// so a crashed copy never leaves a lock that keeps the user out, and taking it needs no
// flush to disk. The file holds the owner's process id, the program's name and the host
// name, line by line, as QLockFile writes them, and a QLockFile held on it counts as held.
class InstanceLock {
public:
    enum class Outcome {
        Taken,         // this process holds the lock
        HeldElsewhere, // another process holds it
        Unavailable,   // the file cannot be made or opened (a read-only folder without it, a full
                       // disk)
        NotAFile,      // a link, a folder or anything else but a plain file has its name: never
                       // opened, so the check cannot be made there
    };

    explicit InstanceLock(QString path);
    ~InstanceLock(); // removes the file and lets go, when this process holds the lock
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    Outcome take();
    bool isHeld() const { return m_descriptor >= 0; }

private:
    bool descriptorIsAtPath() const;

    QString m_path;
    int m_descriptor = -1;
};
