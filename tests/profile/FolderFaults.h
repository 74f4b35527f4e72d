#pragma once

#include <QString>
#include <QStringList>
#include <sys/types.h>
#include <vector>

// Small helpers for tests that break the data folder on purpose.

// Every file and folder under `folder`, relative and sorted ("Backup/BusinessInfo.txt").
QStringList folderListing(const QString& folder);

// Takes write permission away from a folder for the lifetime of the object. When the
// permissions are not enforced (running as root) `enforced()` is false.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(QString folder);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool enforced() const { return m_enforced; }

private:
    QString m_folder;
    bool m_enforced = false;
};

// Runs the code of its lifetime as an ordinary user, for the cases that root, whom the
// permissions do not stop, cannot show. A test run by root (as in CI) takes on the user and
// group nobody as its effective ones, without supplementary groups, and is root again when
// the object ends; a test run by an ordinary user stays who it is. Where neither is possible,
// active() is false and reason() says why, for a QSKIP.
class OrdinaryUser {
public:
    // The user the code runs as: nobody for root, otherwise the user running the test.
    static uid_t uid();
    static gid_t gid();

    OrdinaryUser();
    ~OrdinaryUser();
    OrdinaryUser(const OrdinaryUser&) = delete;
    OrdinaryUser& operator=(const OrdinaryUser&) = delete;

    bool active() const { return m_active; }
    QString reason() const { return m_reason; }

private:
    void becomeRootAgain();

    bool m_wasRoot = false;
    bool m_active = false;
    QString m_reason;
    std::vector<gid_t> m_groups;
};

// Gives a file or folder (not what a link points to) to another owner. Only root may: false
// for anyone else.
bool giveTo(const QString& path, uid_t uid, gid_t gid);
