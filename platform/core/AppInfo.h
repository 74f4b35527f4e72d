#pragma once

#include <QString>
#include <QStringList>

// The application's facts: title, version, its folder and whether another copy runs.
namespace App {

QString Title();
int Major();
int Minor();
int Revision();

// The data folder, without a trailing separator: the folder of the executable unless the
// start-up (or a test) points it elsewhere.
QString AppFolder();
void setAppFolder(const QString& folder);

// A data file named the program's way, "\Backup\BusinessInfo.txt", as a path under AppFolder.
QString AppPath(const QString& name);

// The names of the program's own files in the data folder (and in its Backup folder).
QStringList OwnFileNames();

// True when `path` names a file of the data folder or of its Backup folder (links and ".."
// resolved) that is there already, or that is named like one of the program's own files
// ("Proposals.db-journal"): an export or a PDF file written there could replace the book.
bool IsDataFolderFile(const QString& path);

// True when another copy of the program runs on the same data folder. The first call
// takes the lock that later copies see; a crashed copy's lock is recognised as stale.
bool PrevInstance();
// True when the check could not be made because something other than a lock file (a link,
// a folder) has the lock file's name; PrevInstance() is then false, but nothing keeps a
// second copy out. Answered by the same first look as PrevInstance().
bool InstanceLockBlocked();
QString instanceLockPath();
// Makes the check on another lock file, releasing the lock this process held and
// forgetting the earlier answer (tests and the start-up benchmark run beside a real
// copy). An empty path goes back to the lock beside the data folder.
void setInstanceLockPath(const QString& path);

} // namespace App
