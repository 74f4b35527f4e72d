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

} // namespace App
