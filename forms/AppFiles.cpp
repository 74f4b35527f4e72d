/*
 * Locates, opens, restores, deletes and renames the program's data files, turning each name into a
 * path with App::AppPath. Reading falls back on the Backup copy when the main one is absent, while
 * writing, deleting and setting aside touch only the main one. Both opening functions overwrite
 * the shared FileNum, so a caller must keep the number if it opens another file before finishing
 * with the first.
 */
#include "AppFiles.h"

#include "AppInfo.h"
#include "Desktop.h"
#include "FileSystem.h"
#include "FileTable.h"
#include "RuntimeError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cerrno>
#include <cstdio>

uint8_t FileNum = 0;

namespace {

// Relies on the name's leading backslash: "\BusinessInfo.txt" becomes "\Backup\BusinessInfo.txt".
QString mirrorName(const QString& name) {
    return QStringLiteral("\\Backup") + name;
}

// A failed restore is told once: the splash's Continue looks for the same files at every
// press, and the Backup copy serves in the meantime.
QSet<QString>& toldRestoreFailures() {
    static QSet<QString> names;
    return names;
}

} // namespace

// A Backup copy is left in place, and AppFileExists would bring the file back from it.
void DeleteAppFile(const QString& name) {
    FileTable::CloseAll();
    const QString path = App::AppPath(name);
    if (FileExists(path))
        DeleteFile(path);
}

bool AppFileExists(const QString& name) {
    const QString path = App::AppPath(name);
    if (FileExists(path))
        return true;
    if (!FileExists(App::AppPath(mirrorName(name))))
        return false;
    RestoreFromBackup(name);
    return true;
}

bool RestoreFromBackup(const QString& name) {
    const QString path = App::AppPath(name);
    const QString mirror = App::AppPath(mirrorName(name));
    try {
        CopyFile(mirror, path);
        return true;
    } catch (const RuntimeError& failure) {
        if (!toldRestoreFailures().contains(name)) {
            toldRestoreFailures().insert(name);
            MsgBox(QStringLiteral("%1 could not be restored from the Backup folder.\n\n%2\n\n"
                                  "Larkspan goes on with the copy in Backup:\n%3")
                       .arg(QFileInfo(path).fileName(), failure.message(), mirror));
        }
        return false;
    }
}

// Only chooses a path and copies nothing. With neither copy present it gives the main path, so the
// opening fails on that name.
QString AppFileReadPath(const QString& name) {
    const QString path = App::AppPath(name);
    const QString mirror = App::AppPath(mirrorName(name));
    return !FileExists(path) && FileExists(mirror) ? mirror : path;
}

void OpenAppFileForInput(const QString& name) {
    FileNum = uint8_t(FileTable::FreeFile());
    FileTable::OpenForInput(FileNum, AppFileReadPath(name));
}

void OpenAppFileForOutput(const QString& name) {
    FileTable::CloseAll();
    FileNum = uint8_t(FileTable::FreeFile());
    FileTable::OpenForOutput(FileNum, App::AppPath(name));
}

QString SetAppFileAside(const QString& name, const QString& reason) {
    const QString path = App::AppPath(name);
    const QFileInfo file(path);
    const QString stem =
        file.completeBaseName() + u' ' + reason + u' ' + Today().toString(Qt::ISODate);
    // A name without a suffix gets none, rather than a trailing dot.
    const QString suffix = file.suffix().isEmpty() ? QString() : u'.' + file.suffix();
    QString aside = file.dir().filePath(stem + suffix);
    // A second file set aside for the same reason on the same day ends in " (2)", the next in "
    // (3)".
    for (int copy = 2; PathExists(aside); ++copy)
        aside = file.dir().filePath(stem + QStringLiteral(" (%1)").arg(copy) + suffix);
    // On POSIX systems rename silently replaces an existing target, so the search above is what
    // keeps earlier copies.
    if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) != 0)
        throw RuntimeError::fromErrno(errno, path, RuntimeError::PathFileAccessError);
    return aside;
}

void ForgetToldRestoreFailures() {
    toldRestoreFailures().clear();
}
