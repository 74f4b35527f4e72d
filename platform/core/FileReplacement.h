#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QIODevice;

// Replacing a file whole, checked at every step: the one way the program writes a data file.
//
// The new content goes to a temporary file made beside the target (a fresh name, created
// exclusively, so that nothing planted under that name is written through). It is written,
// checked and synced to the disk, and only then renamed over the target; then the folder
// is synced, so that the rename is on the disk as well. Any failure drops the temporary
// file, leaves the target as it was, and is thrown as a RuntimeError that names the target
// and the cause (61 for a full disk).
//
// A symbolic link at the target is refused: the program never writes a file outside its
// place through a link planted there. A file the user chose in a file dialog may be a link
// that the user made; such a target follows its link (FollowLinks).
//
// Measured on Qt 6.4: QSaveFile::commit() flushes its buffer without looking at the result
// and writes through a link at the target, so none of this is left to it.
class FileReplacement {
public:
    enum class Links { Refuse, Follow };

    // Makes the temporary file: a folder that cannot take it, or a link at the target,
    // fails here.
    explicit FileReplacement(const QString& path, Links links = Links::Refuse);
    // A replacement that was not committed is dropped; the target stays as it was.
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // After a failure the replacement is dropped, and every later call fails.
    void write(const QByteArray& bytes);
    // Files named after the target that belong to its present content (a database's
    // journal): they are removed before the new content takes its place, so that nothing
    // of the old file is ever applied to the new one.
    void setCompanionSuffixes(const QStringList& suffixes) { m_companions = suffixes; }
    void commit();

    // The file that is written to; empty and open until commit. For a writer that fills a
    // file by its name (a database copying itself): what it writes is checked and synced
    // by commit as any other.
    const QString& temporaryPath() const { return m_temporary; }
    // The file that is replaced (the link's target where links are followed).
    const QString& path() const { return m_path; }

private:
    [[noreturn]] void drop(int savedErrno, int fallback);
    void discard();

    QString m_path;
    QString m_temporary;
    QStringList m_companions;
    int m_descriptor = -1;
};

// Syncs the folder that holds `path`, so that a rename into it is on the disk too and a
// crash or power cut right after cannot bring back the file it replaced. A folder that
// cannot be synced is left as it is: the new file is in place either way.
void SyncFolderOf(const QString& path);

// True when `path` is a symbolic link (to anything, or to nothing).
bool IsSymbolicLink(const QString& path);

// Writes every byte to `device` and makes sure it got there: a short write, a device error
// or, for a file, a failed flush is thrown as a RuntimeError naming `path`.
void writeChecked(QIODevice& device, const QByteArray& bytes, const QString& path);

// Removes what replacements of the program's files left in `folder` when the program was
// killed in the middle of one (".Proposals.db.a1B2c3", the size of the book): files of this
// user named after one of `names`, never links. Called at the start, once no other copy can
// be writing there.
void RemoveLeftoverReplacements(const QString& folder, const QStringList& names);
