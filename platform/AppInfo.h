#pragma once

#include <QString>

// The application's facts: title, version, its folder and whether another copy runs.
namespace App {

QString Title();
int Major();
int Minor();
int Revision();

// The folder of the executable, without a trailing separator. Tests point it elsewhere.
QString AppFolder();
void setAppFolder(const QString& folder);

// A data file named the program's way, "\Backup\BusinessInfo.txt", as a path under AppFolder.
QString AppPath(const QString& name);

// True when another copy of this executable runs for this user. The first call takes
// the lock that later copies see; a crashed copy's lock is recognised as stale.
bool PrevInstance();
QString instanceLockPath();
// Makes the check on another lock file, releasing the lock this process held and
// forgetting the earlier answer (tests and the start-up benchmark run beside a real
// copy). An empty path goes back to the per-user, per-executable lock.
void setInstanceLockPath(const QString& path);

} // namespace App
