/*
 * Stages file system faults for tests and undoes them when the helper objects end. One helper
 * makes a folder read-only and probes whether that takes effect; the other swaps root's effective
 * identity for nobody's, keeping the real user id so that it can return. The order of the identity
 * calls matters in both directions.
 */
#include "FolderFaults.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <grp.h>
#include <unistd.h>

namespace {
// nobody and nogroup on Debian.
constexpr uid_t NobodyUid = 65534;
constexpr gid_t NobodyGid = 65534;
} // namespace

// QDirIterator promises no order, so sorting is what makes listings comparable.
QStringList folderListing(const QString& folder) {
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << QDir(folder).relativeFilePath(it.next());
    entries.sort();
    return entries;
}

ReadOnlyFolder::ReadOnlyFolder(QString folder) : m_folder(std::move(folder)) {
    QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                        QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    // A probe write tells whether the system enforces the permission for this user.
    QFile probe(m_folder + QStringLiteral("/.probe"));
    if (probe.open(QIODevice::WriteOnly)) {
        probe.close();
        probe.remove();
        m_enforced = false;
    } else {
        m_enforced = true;
    }
}

ReadOnlyFolder::~ReadOnlyFolder() {
    QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                        QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                        QFile::ExeOther);
}

uid_t OrdinaryUser::uid() {
    // Asks for the real id, which seteuid leaves at 0, so the answer is the same before and during
    // the switch.
    return ::getuid() == 0 ? NobodyUid : ::getuid();
}

gid_t OrdinaryUser::gid() {
    return ::getuid() == 0 ? NobodyGid : ::getgid();
}

OrdinaryUser::OrdinaryUser() {
    if (::geteuid() != 0) {
        m_active = true;
        return;
    }
    m_wasRoot = true;
    // A size of 0 only asks for the number of groups.
    const int count = ::getgroups(0, nullptr);
    m_groups.resize(size_t(count > 0 ? count : 0));
    if (count > 0 && ::getgroups(count, m_groups.data()) != count) {
        m_reason = QStringLiteral("the groups of root cannot be read: %1")
                       .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    // The user id goes last: once it is given up, the process may no longer change its groups.
    if (::setgroups(0, nullptr) != 0 || ::setegid(NobodyGid) != 0 || ::seteuid(NobodyUid) != 0) {
        // errno is read before becomeRootAgain, whose calls could overwrite it.
        m_reason = QStringLiteral("root cannot take on the user nobody here: %1")
                       .arg(QString::fromLocal8Bit(std::strerror(errno)));
        becomeRootAgain();
        return;
    }
    m_active = true;
}

OrdinaryUser::~OrdinaryUser() {
    becomeRootAgain();
}

void OrdinaryUser::becomeRootAgain() {
    if (!m_wasRoot)
        return;
    // The user id comes back first, because the other two calls need root's rights.
    if (::seteuid(0) != 0 || ::setegid(0) != 0 ||
        ::setgroups(m_groups.size(), m_groups.data()) != 0)
        qFatal("the test cannot become root again: %s", std::strerror(errno));
}

bool giveTo(const QString& path, uid_t uid, gid_t gid) {
    return ::lchown(QFile::encodeName(path).constData(), uid, gid) == 0;
}
