#pragma once

#include <QString>

// Start-up: refuses a second copy, loads the first forms, shows the splash with the
// licensee and the version. Returns false when the program is to end at once.
bool Main();
// Unloads every loaded form, last loaded first, and ends the program.
void QuitApplication();

// Opens the help book at the topic with this context number ("400").
void ShowHelpTopic(const QString& topic);
// Opens the help book at its contents.
void ShowHelpContents();
// Opens a web page in the user's browser through an internet shortcut.
void OpenWebPage(const QString& address);

void ShowInvalidDateMessage();
