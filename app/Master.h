#pragma once

#include "Navigation.h"

#include <QString>

// Start-up: refuses a second copy (and to start unchecked when a link or a folder has the
// lock file's name), loads and shows the splash with the licensee and the version, and
// leaves the profile and proposal forms to be loaded once the splash has been painted.
// Returns false when the program is to end at once.
bool Main();
// Loads the profile form (with the profile in its boxes) and the proposal form, if start-up
// has not done so yet. Whatever leads away from the splash calls it first.
void LoadStartForms();
// Unloads every loaded form, last loaded first, and ends the program.
void QuitApplication();
// The navigation between the forms, which the program installs at its start; tests and
// benches that show forms without starting the program install it themselves.
void InstallProgramNavigation();

// Opens a web page in the user's browser through an internet shortcut.
void OpenWebPage(const QString& address);
