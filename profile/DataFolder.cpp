#include "DataFolder.h"

#include "AppInfo.h"
#include "Desktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <cstdio>

namespace {

// Files whose presence beside the program shows that the user's data lives there.
const char* const UserDataFiles[] = {"BusinessInfo.txt", "Backup/BusinessInfo.txt", "Proposals.db",
                                     "Backup/Proposals.db"};
// Files copied from beside the program into a new user data folder; Backup goes whole.
const char* const CopiedFiles[] = {"BusinessInfo.txt", "ProposalOptions.txt", "Proposals.db"};
const char* const BackupFolder = "Backup";
// The installation's copy, which lets the splash lead on to the main menu.
const char* const InstalledOptions = "ProposalOptions.txt";

bool holdsUserData(const QString& folder) {
    const QDir dir(folder);
    for (const char* name : UserDataFiles) {
        if (QFileInfo(dir.filePath(QLatin1String(name))).isFile())
            return true;
    }
    return false;
}

// Copies `from` to `to` when `from` is an ordinary file; returns what failed, or nothing.
QString copyIfPresent(const QString& from, const QString& to) {
    if (!QFileInfo(from).isFile())
        return {};
    QFile source(from);
    if (source.copy(to))
        return {};
    return QStringLiteral("%1 could not be copied to %2: %3.")
        .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to), source.errorString());
}

QString copyDataFiles(const DataFolderPlaces& places, const QString& target) {
    const QDir program(places.programFolder);
    for (const char* name : CopiedFiles) {
        const QString failure = copyIfPresent(program.filePath(QLatin1String(name)),
                                              target + u'/' + QLatin1String(name));
        if (!failure.isEmpty())
            return failure;
    }
    const QDir backup(program.filePath(QLatin1String(BackupFolder)));
    const QStringList backupFiles = backup.exists() ? backup.entryList(QDir::Files) : QStringList();
    if (!backupFiles.isEmpty()) {
        const QString targetBackup = target + u'/' + QLatin1String(BackupFolder);
        if (!QDir().mkdir(targetBackup))
            return QStringLiteral("The folder %1 could not be made.")
                .arg(QDir::toNativeSeparators(targetBackup));
        for (const QString& name : backupFiles) {
            const QString failure =
                copyIfPresent(backup.filePath(name), targetBackup + u'/' + name);
            if (!failure.isEmpty())
                return failure;
        }
    }
    const QString options = target + u'/' + QLatin1String(InstalledOptions);
    if (!QFileInfo::exists(options))
        return copyIfPresent(QDir(places.installedShare).filePath(QLatin1String(InstalledOptions)),
                             options);
    return {};
}

QString cannotMake(const QString& folder, const QString& reason) {
    // The user can act on the nearest folder that is there.
    QString existing = QFileInfo(folder).absolutePath();
    while (!QFileInfo(existing).isDir() && existing != QDir::rootPath())
        existing = QFileInfo(existing).absolutePath();
    return QStringLiteral("Larkspan could not make its data folder %1.\n%2\nMake sure that you "
                          "can write to %3, then start Larkspan again.")
        .arg(QDir::toNativeSeparators(folder), reason, QDir::toNativeSeparators(existing));
}

} // namespace

DataFolderPlaces dataFolderPlaces() {
    DataFolderPlaces places;
    places.programFolder = QCoreApplication::applicationDirPath();
    // The installed layout: <prefix>/bin/larkspan beside <prefix>/share/larkspan.
    places.installedShare =
        QDir::cleanPath(places.programFolder + QStringLiteral("/../share/larkspan"));
    places.userFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return places;
}

bool folderCanBeWritten(const QString& folder) {
    if (!QFileInfo(folder).isDir())
        return false;
    QTemporaryFile probe(folder + QStringLiteral("/.larkspan-probe-XXXXXX"));
    return probe.open();
}

QString chooseDataFolder(const DataFolderPlaces& places,
                         const std::function<bool(const QString&)>& canWrite) {
    if (holdsUserData(places.programFolder))
        return places.programFolder;
    // An installation's bin folder is never a data folder, even for a user who may write it.
    const bool installed = QFileInfo(places.installedShare).isDir();
    if (!installed && canWrite(places.programFolder))
        return places.programFolder;
    return places.userFolder;
}

QString prepareDataFolder(const QString& folder, const DataFolderPlaces& places) {
    if (folder.isEmpty())
        return QStringLiteral("Larkspan found no folder for your data: the home folder is not "
                              "set. Set HOME, then start Larkspan again.");
    if (folder == places.programFolder || QFileInfo(folder).isDir())
        return {};
    const QString parent = QFileInfo(folder).absolutePath();
    if (!QDir().mkpath(parent))
        return cannotMake(folder, QStringLiteral("The folder %1 could not be made.")
                                      .arg(QDir::toNativeSeparators(parent)));
    // Filled beside its final place and renamed into it, so that a failed copy is tried
    // again whole on the next start.
    QTemporaryDir staging(parent + QStringLiteral("/.Larkspan-XXXXXX"));
    if (!staging.isValid())
        return cannotMake(folder, staging.errorString());
    const QString failure = copyDataFiles(places, staging.path());
    if (!failure.isEmpty())
        return cannotMake(folder, failure);
    if (QDir().rename(staging.path(), folder)) {
        staging.setAutoRemove(false);
        return {};
    }
    // Another copy of the program may have made it at the same moment.
    if (QFileInfo(folder).isDir())
        return {};
    return cannotMake(folder, QStringLiteral("The prepared folder could not be renamed."));
}

bool useDataFolder() {
    const DataFolderPlaces places = dataFolderPlaces();
    const QString folder = chooseDataFolder(places);
    const QString failure = prepareDataFolder(folder, places);
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(failure));
        MsgBox(failure);
        return false;
    }
    App::setAppFolder(folder);
    return true;
}
