/*
 * Settles which folder holds the user's data files, makes and fills it on first use, and hands it
 * to App. useDataFolder drives the sequence: decideDataFolder ranks the candidate places and only
 * looks at them, prepareDataFolder then acts on the chosen folder and its copy source, and
 * App::setAppFolder comes last, once the folder is ready. The folders passed over on the way are
 * collected with their state, and noticeFor turns them into the text shown to the user. The
 * helpers that copy or make things return a QString that is empty on success and otherwise says
 * what failed.
 */
#include "DataFolder.h"

#include "AppInfo.h"
#include "Desktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <cstdio>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Files whose presence beside the program shows that the user's data lives there.
const char* const UserDataFiles[] = {"BusinessInfo.txt", "Backup/BusinessInfo.txt", "Proposals.db",
                                     "Backup/Proposals.db"};
// Files copied from beside the program into a new user data folder; Backup goes whole.
const char* const CopiedFiles[] = {"BusinessInfo.txt", "ProposalOptions.txt", "Proposals.db"};
const char* const BackupFolder = "Backup";
// The installation's copy, which lets the splash lead on to the main menu.
const char* const InstalledOptions = "ProposalOptions.txt";

// One file from the list is enough, even an empty one. ProposalOptions.txt is not in the list, so
// a folder holding only the options does not count as the user's.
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
    // A missing source counts as success, so callers can run through a list of optional files
    // without checking each first.
    if (!QFileInfo(from).isFile())
        return {};
    QFile source(from);
    // QFile::copy does not overwrite: a file already standing at `to` makes this fail.
    if (source.copy(to))
        return {};
    return QStringLiteral("%1 could not be copied to %2: %3.")
        .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to), source.errorString());
}

// Stops at the first failure and returns its text, leaving the target half filled; the caller
// discards the target then. An empty copyFrom skips the user's files but still brings in the
// options.
QString copyDataFiles(const QString& copyFrom, const DataFolderPlaces& places,
                      const QString& target) {
    if (!copyFrom.isEmpty()) {
        const QDir source(copyFrom);
        for (const char* name : CopiedFiles) {
            const QString failure = copyIfPresent(source.filePath(QLatin1String(name)),
                                                  target + u'/' + QLatin1String(name));
            if (!failure.isEmpty())
                return failure;
        }
        const QDir backup(source.filePath(QLatin1String(BackupFolder)));
        // Only ordinary files directly in Backup are listed; subfolders and hidden files stay
        // behind.
        const QStringList backupFiles =
            backup.exists() ? backup.entryList(QDir::Files) : QStringList();
        // A missing or empty Backup leaves no Backup folder in the target.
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
    }
    // Must follow the copying above: options brought from copyFrom win, and the installation's
    // copy only fills the gap.
    const QString options = target + u'/' + QLatin1String(InstalledOptions);
    if (!QFileInfo::exists(options))
        return copyIfPresent(QDir(places.installedShare).filePath(QLatin1String(InstalledOptions)),
                             options);
    return {};
}

QString cannotMake(const QString& folder, const QString& reason) {
    // The user can act on the nearest folder that is there.
    QString existing = QFileInfo(folder).absolutePath();
    // With only /home/ann present, a failure on /home/ann/.local/share/Larkspan climbs from share
    // to .local to /home/ann and names that. The root test makes sure the loop ends.
    while (!QFileInfo(existing).isDir() && existing != QDir::rootPath())
        existing = QFileInfo(existing).absolutePath();
    return QStringLiteral("Larkspan could not make its data folder %1.\n%2\nMake sure that you "
                          "can write to %3, then start Larkspan again.")
        .arg(QDir::toNativeSeparators(folder), reason, QDir::toNativeSeparators(existing));
}

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

QString userName() {
    // The effective user is the one examineFolder compares owners with. An account without a name
    // gives its number, which chown accepts too.
    const passwd* entry = ::getpwuid(::geteuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString::number(::geteuid());
}

// "rwxrwxrwx", as ls shows a folder's permissions.
QString permissionText(const QString& folder) {
    struct stat info {};
    if (::stat(QFile::encodeName(folder).constData(), &info) != 0)
        return QStringLiteral("unknown");
    QString text;
    const mode_t bits[9] = {S_IRUSR, S_IWUSR, S_IXUSR, S_IRGRP, S_IWGRP,
                            S_IXGRP, S_IROTH, S_IWOTH, S_IXOTH};
    // The bits stand in the order read, write, execute for owner, group and others, so i % 3 picks
    // the letter: mode 0775 gives "rwxrwxr-x".
    for (int i = 0; i < 9; ++i)
        text += (info.st_mode & bits[i]) ? QLatin1Char("rwx"[i % 3]) : QLatin1Char('-');
    return text;
}

QString ownerName(const QString& folder) {
    const QFileInfo info(folder);
    const QString name = info.owner();
    return name.isEmpty() ? QStringLiteral("user number %1").arg(info.ownerId()) : name;
}

// Whether the folder can be written is left out on purpose of this test: a closed folder that
// takes no write may still hand its files on, so callers check `writable` separately.
bool safe(const FolderState& state) {
    return state.yours && !state.openToOthers;
}

// A folder passed over on the way to the data folder, and why.
struct PassedFolder {
    QString folder;
    FolderState state;
};

// Meant for a folder that fails safe(). Ownership is judged first: a folder that is someone else's
// and also open to others is reported as someone else's.
QString refusal(const PassedFolder& passed, const DataFolderPlaces& places) {
    const QString folder = native(passed.folder);
    const QString why =
        passed.state.yours
            ? QStringLiteral("other users can change what it holds (its permissions are %1)")
                  .arg(permissionText(passed.folder))
            : QStringLiteral("it belongs to %1, not to you").arg(ownerName(passed.folder));
    QString text = QStringLiteral("Larkspan did not use the folder %1 for your data: %2, so the "
                                  "files in it may have been put there by someone else. Larkspan "
                                  "has neither read nor changed anything in it.")
                       .arg(folder, why);
    // The advice depends on the folder: the program folder gets a command that mends whichever
    // test failed, another folder of the user's gets chmod 700, and someone else's folder gets no
    // command at all.
    if (passed.folder == places.programFolder) {
        const QString command =
            passed.state.yours ? QStringLiteral("chmod go-w \"%1\"").arg(folder)
                               : QStringLiteral("sudo chown %1 \"%2\"").arg(userName(), folder);
        text += QStringLiteral("\nTo keep your data beside the program, make that folder yours "
                               "and writable by you alone, for example with\n  %1\nthen start "
                               "Larkspan again.")
                    .arg(command);
    } else if (passed.state.yours) {
        text += QStringLiteral("\nIf that is your folder, close it to others with\n  chmod 700 "
                               "\"%1\"\nthen start Larkspan again.")
                    .arg(folder);
    } else {
        text += QStringLiteral(" Look at what it holds before you use any of it.");
    }
    return text;
}

// A folder of the user's own that others may change and that holds the user's data: its
// book is not replaced by an empty one elsewhere. The program stops until it is mended.
bool stopsAt(const QString& folder, const FolderState& state) {
    // The user's own, not root's: the user can mend it.
    return state.exists && state.yours && state.openToOthers &&
           QFileInfo(folder).ownerId() == ::geteuid() && holdsUserData(folder);
}

// Said once: when the folder that takes over is made.
QString cannotWrite(const PassedFolder& passed) {
    return QStringLiteral("Larkspan cannot write to the folder %1, so it could neither save your "
                          "business profile nor print there.")
        .arg(native(passed.folder));
}

// copyFrom may be set and yet hold none of the user's data, only options for instance; the last
// wording then promises no copied profile or book.
QString conclusion(const DataFolderChoice& choice, bool made) {
    if (!made)
        return QStringLiteral("Larkspan keeps your data in %1 instead.").arg(native(choice.folder));
    if (!choice.copyFrom.isEmpty() && holdsUserData(choice.copyFrom))
        return QStringLiteral("Larkspan keeps your data in %1 instead, starting with a copy of the "
                              "data files (business profile, proposal book) found in %2.")
            .arg(native(choice.folder), native(choice.copyFrom));
    return QStringLiteral("Larkspan keeps your data in the new folder %1 instead.")
        .arg(native(choice.folder));
}

// A refused folder is reported on every start, but an unwritable one only while its replacement is
// being made; on the next start the replacement exists, `made` is false and nothing is said.
// Without such a paragraph there is no conclusion either.
QString noticeFor(const QList<PassedFolder>& passed, const DataFolderChoice& choice, bool made,
                  const DataFolderPlaces& places) {
    QStringList paragraphs;
    for (const PassedFolder& folder : passed) {
        if (!safe(folder.state))
            paragraphs << refusal(folder, places);
        else if (made)
            paragraphs << cannotWrite(folder);
    }
    if (paragraphs.isEmpty())
        return {};
    if (!choice.folder.isEmpty())
        paragraphs << conclusion(choice, made);
    return paragraphs.join(QStringLiteral("\n\n"));
}

} // namespace

DataFolderPlaces dataFolderPlaces() {
    DataFolderPlaces places;
    // Needs the application object to exist already. For a program in /usr/bin the share path
    // below becomes /usr/share/larkspan; cleanPath works on the text alone, so the folder need not
    // be there.
    places.programFolder = QCoreApplication::applicationDirPath();
    // The installed layout: <prefix>/bin/larkspan beside <prefix>/share/larkspan.
    places.installedShare =
        QDir::cleanPath(places.programFolder + QStringLiteral("/../share/larkspan"));
    places.userFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Without this test an unknown user folder would turn into the relative path "-private". Both
    // stay empty together.
    if (!places.userFolder.isEmpty())
        places.ownFolder = places.userFolder + QStringLiteral("-private");
    return places;
}

FolderState examineFolder(const QString& folder) {
    FolderState state;
    struct stat info {};
    // A missing folder, a plain file of that name and a failed stat all give exists = false, which
    // decideDataFolder takes as a folder still to be made; prepareDataFolder then reports it if
    // that cannot be done.
    if (folder.isEmpty() || ::stat(QFile::encodeName(folder).constData(), &info) != 0 ||
        !S_ISDIR(info.st_mode))
        return state;
    state.exists = true;
    state.yours = info.st_uid == ::geteuid() || info.st_uid == 0;
    state.openToOthers = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    state.writable = folderCanBeWritten(folder);
    return state;
}

bool folderCanBeWritten(const QString& folder) {
    if (!QFileInfo(folder).isDir())
        return false;
    // The X's are replaced to give a name not yet in use, so no existing file is touched, and the
    // destructor removes the probe again.
    QTemporaryFile probe(folder + QStringLiteral("/.larkspan-probe-XXXXXX"));
    return probe.open();
}

DataFolderChoice decideDataFolder(const DataFolderPlaces& places,
                                  const std::function<FolderState(const QString&)>& examine) {
    // Remembers each look, so that a folder asked about twice gets the same answer and is not
    // probed by another write.
    QHash<QString, FolderState> seen;
    const auto look = [&](const QString& folder) {
        if (!seen.contains(folder))
            seen.insert(folder, examine(folder));
        return seen.value(folder);
    };

    QStringList candidates;
    QString copyFrom;
    // An installation's bin folder is never a data folder, even for a user who may write it.
    const bool installed = QFileInfo(places.installedShare).isDir();
    // Data beside the program makes its folder a candidate even if it cannot be written or is an
    // installation's; the loop below may still pass it over. Otherwise it is at most a source to
    // copy from.
    if (holdsUserData(places.programFolder) || (!installed && look(places.programFolder).writable))
        candidates << places.programFolder;
    else if (installed || safe(look(places.programFolder)))
        copyFrom = places.programFolder;
    // The program's own folder, once made, holds the user's data from then on.
    const FolderState own = places.ownFolder.isEmpty() ? FolderState() : look(places.ownFolder);
    // A usable own folder displaces userFolder altogether, so the program does not drift back to
    // userFolder when that becomes usable again.
    if (own.exists && safe(own) && own.writable)
        candidates << places.ownFolder;
    else
        candidates << places.userFolder << places.ownFolder;

    QList<PassedFolder> passed;
    DataFolderChoice choice;
    // The first folder that is missing, or closed and writable, wins. Example: a root-owned
    // program folder holds Proposals.db but takes no write; it is passed over and becomes
    // copyFrom, and a missing userFolder is then chosen, to be filled from it.
    for (const QString& folder : candidates) {
        if (folder.isEmpty())
            break;
        const FolderState state = look(folder);
        const bool made = !state.exists;
        if (made || (safe(state) && state.writable)) {
            choice.folder = folder;
            // An existing folder gets no copy source, so its own files are left as they are.
            if (made)
                choice.copyFrom = copyFrom;
            choice.notice = noticeFor(passed, choice, made, places);
            return choice;
        }
        passed.append({folder, state});
        if (stopsAt(folder, state)) {
            choice.notice = refusal(passed.last(), places) +
                            QStringLiteral("\n\nLarkspan has not started, so that your business "
                                           "profile and proposal book are not replaced by empty "
                                           "ones in another folder.");
            choice.mendFirst = true;
            return choice;
        }
        // A safe folder that cannot be written hands its data files on.
        if (safe(state))
            copyFrom = folder;
    }
    // No candidate served and choice.folder is empty. Passing true for `made` has unwritable
    // folders explained as well.
    choice.notice = noticeFor(passed, choice, true, places);
    return choice;
}

// Drops the notice and mendFirst; an empty result covers both "none can serve" and "mend first".
QString chooseDataFolder(const DataFolderPlaces& places) {
    return decideDataFolder(places).folder;
}

QString prepareDataFolder(const QString& folder, const DataFolderPlaces& places,
                          const QString& copyFrom) {
    if (folder.isEmpty())
        return QStringLiteral("Larkspan found no folder for your data: the home folder is not "
                              "set. Set HOME, then start Larkspan again.");
    // An existing folder is left untouched, so copyFrom matters only on the start that makes it.
    if (folder == places.programFolder || QFileInfo(folder).isDir())
        return {};
    const QString parent = QFileInfo(folder).absolutePath();
    if (!QDir().mkpath(parent))
        return cannotMake(folder, QStringLiteral("The folder %1 could not be made.")
                                      .arg(QDir::toNativeSeparators(parent)));
    // Filled beside its final place and renamed into it, so that a failed copy is tried
    // again whole on the next start. A temporary folder is open to its owner alone.
    QTemporaryDir staging(parent + QStringLiteral("/.Larkspan-XXXXXX"));
    if (!staging.isValid())
        return cannotMake(folder, staging.errorString());
    // On each failing return from here on, the destructor of `staging` deletes the partial copy.
    const QString failure = copyDataFiles(copyFrom, places, staging.path());
    if (!failure.isEmpty())
        return cannotMake(folder, failure);
    // Staging lies in the same parent, so this is a plain rename and not a second copy.
    if (QDir().rename(staging.path(), folder)) {
        staging.setAutoRemove(false);
        return {};
    }
    // Another copy of the program may have made it at the same moment.
    if (QFileInfo(folder).isDir())
        return {};
    return cannotMake(folder, QStringLiteral("The prepared folder could not be renamed."));
}

bool useDataFolder(const DataFolderPlaces& places) {
    const DataFolderChoice choice = decideDataFolder(places);
    QString failure;
    // Tested before the empty folder, because the folder is empty here too and the message below
    // would give the wrong advice.
    if (choice.mendFirst) {
        std::fprintf(stderr, "%s\n", qPrintable(choice.notice));
        MsgBox(choice.notice);
        return false;
    }
    // With userFolder known, an empty choice means that every candidate was passed over, and "the
    // folders above" are those in the notice put in front below. With userFolder unknown,
    // prepareDataFolder supplies the message about HOME.
    if (choice.folder.isEmpty() && !places.userFolder.isEmpty())
        failure = QStringLiteral("Larkspan found no folder that it can use for your data, so it "
                                 "cannot start. Make one of the folders above yours, closed to "
                                 "others and writable, then start Larkspan again.");
    else
        failure = prepareDataFolder(choice.folder, places, choice.copyFrom);
    if (!failure.isEmpty()) {
        if (!choice.notice.isEmpty())
            failure = choice.notice + QStringLiteral("\n\n") + failure;
        std::fprintf(stderr, "%s\n", qPrintable(failure));
        MsgBox(failure);
        return false;
    }
    if (!choice.notice.isEmpty())
        MsgBox(choice.notice);
    // Reached only when the folder exists, so App is not given a folder that could not be made.
    App::setAppFolder(choice.folder);
    return true;
}
