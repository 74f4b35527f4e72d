#pragma once

#include <QString>
#include <cstdint>

// The data files of the program live in its AppFolder and are named with a leading
// backslash ("\BusinessInfo.txt"); "\Backup" mirrors the business profile.

// The file number that the last opening of a profile or working file took.
extern uint8_t FileNum;

// Closes every open file, then deletes the file when it is there.
void DeleteAppFile(const QString& name);
// True when the file is in the AppFolder, restoring it from Backup when only the
// mirror copy is there.
bool AppFileExists(const QString& name);
// Takes the next free file number into FileNum and opens the file on it for input.
void OpenAppFileForInput(const QString& name);
// Closes every open file, takes the next free file number into FileNum and opens the
// file on it for output. The new content replaces the file whole when it is closed.
void OpenAppFileForOutput(const QString& name);
