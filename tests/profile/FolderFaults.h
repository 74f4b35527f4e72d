#pragma once

#include <QString>
#include <QStringList>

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
