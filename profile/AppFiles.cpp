/*
 * Finds, deletes and opens files by name in the program's folder, sharing the last opened number
 * through FileNum, which the next opening overwrites.
 */
#include "AppFiles.h"

#include "AppInfo.h"
#include "FileSystem.h"
#include "FileTable.h"

uint8_t FileNum = 0;

void DeleteAppFile(const QString& name) {
    FileTable::CloseAll();
    const QString path = App::AppPath(name);
    if (FileExists(path))
        DeleteFile(path);
}

bool AppFileExists(const QString& name) {
    const QString path = App::AppPath(name);
    if (FileExists(path))
        return true;
    // The name brings its own backslash: \BusinessInfo.txt becomes \Backup\BusinessInfo.txt.
    const QString mirror = App::AppPath(QStringLiteral("\\Backup") + name);
    if (!FileExists(mirror))
        return false;
    CopyFile(mirror, path);
    return true;
}

// Files that are already open stay open, unlike when opening for output.
void OpenAppFileForInput(const QString& name) {
    FileNum = uint8_t(FileTable::FreeFile());
    FileTable::OpenForInput(FileNum, App::AppPath(name));
}

void OpenAppFileForOutput(const QString& name) {
    FileTable::CloseAll();
    FileNum = uint8_t(FileTable::FreeFile());
    FileTable::OpenForOutput(FileNum, App::AppPath(name));
}
