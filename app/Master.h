#pragma once

#include "Navigation.h"

#include <QString>

// Start-up: refuses a second copy (and to start unchecked when a link or a folder has the
// lock file's name), and loads and shows the splash with the licensee and the version. The
// other forms are loaded when they are first shown or used. Returns false when the program
// is to end at once.
bool Main();
// True when Main returned false because the program could not start safely (the lock file's
// name taken by a link or a folder): the program then ends with a failure status. Another
// copy running is no failure.
bool StartWasRefused();
// Gives every window the program's icon once the first window (the splash, or a message
// shown before it) has been painted: handing every size of the icon to the window system
// is not on the way to the first window. Called once, before Main.
void SetProgramIconAfterFirstPaint();
// Unloads every loaded form, last loaded first, and ends the program.
void QuitApplication();
// The navigation between the forms, which the program installs at its start; tests and
// benches that show forms without starting the program install it themselves.
void InstallProgramNavigation();

// Opens a web page in the user's browser through an internet shortcut.
void OpenWebPage(const QString& address);
