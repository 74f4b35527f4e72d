#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

class QIODevice;
class QSaveFile;

// Replacing a file whole, checked at every step: the one way the program writes a data file.
//
// The new content goes to a temporary file beside the target. It is written, flushed,
// checked and synced to the disk, and only then renamed over the target; then the folder is
// synced, so that the rename is on the disk as well. Any failure drops
// the temporary file, leaves the target as it was, and is thrown as a RuntimeError that names
// the target and the cause (61 for a full disk).
//
// Measured on Qt 6.4: QSaveFile::commit() flushes its buffer without looking at the result,
// so on a full disk it renames an empty or torn file over the good one and reports success.
// Nothing here leaves a check to commit().
class FileReplacement {
public:
    // Opens the temporary file: a folder that cannot take it fails here.
    explicit FileReplacement(const QString& path);
    // A replacement that was not committed is dropped; the target stays as it was.
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // After a failure the replacement is dropped, and every later call fails.
    void write(const QByteArray& bytes);
    void commit();

    const QString& path() const { return m_path; }

private:
    [[noreturn]] void drop(int savedErrno, int fallback);

    QString m_path;
    std::unique_ptr<QSaveFile> m_file;
};

// Syncs the folder that holds `path`, so that a rename into it is on the disk too and a
// crash or power cut right after cannot bring back the file it replaced. A folder that
// cannot be synced is left as it is: the new file is in place either way.
void SyncFolderOf(const QString& path);

// Writes every byte to `device` and makes sure it got there: a short write, a device error
// or, for a file, a failed flush is thrown as a RuntimeError naming `path`.
void writeChecked(QIODevice& device, const QByteArray& bytes, const QString& path);
