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
// mirror copy is there. A restore that fails still counts: the Backup copy is read in
// its place (OpenAppFileForInput), and the user is told once.
bool AppFileExists(const QString& name);
// Copies the Backup copy over the AppFolder's. A failure is told to the user once per
// name and run, and false is returned; nothing is thrown.
bool RestoreFromBackup(const QString& name);
// The path to read a file from: the AppFolder's copy, or the Backup copy when only that
// one is there.
QString AppFileReadPath(const QString& name);
// Takes the next free file number into FileNum and opens the file on it for input.
void OpenAppFileForInput(const QString& name);
// Closes every open file, takes the next free file number into FileNum and opens the
// file on it for output. The new content replaces the file whole when it is closed.
void OpenAppFileForOutput(const QString& name);
// Renames the file beside itself, as "BusinessInfo damaged 2026-12-15.txt" for the name
// "\BusinessInfo.txt" and the reason "damaged", never over another file: a copy that the
// program will not use stays whole for the user. Returns the new path; a failure is thrown.
QString SetAppFileAside(const QString& name, const QString& reason);
// Forgets which failed restores the user was told of (a new run of the program).
void ForgetToldRestoreFailures();
