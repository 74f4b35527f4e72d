#pragma once

#include <QString>
#include <functional>

// Where this copy of the program keeps its data files.
//
// A portable copy keeps them beside the program, as it always has: when its folder already
// holds the user's data (the profile, its Backup copy or the proposals book), or when the
// folder can be written and is not an installation's bin folder. Any other copy (installed
// under /usr or /opt, or in a folder the user cannot write) keeps them in the user's data
// folder, ~/.local/share/Larkspan, made on the first run with the data files found beside
// the program copied in once.
struct DataFolderPlaces {
    QString programFolder;  // the executable's folder
    QString installedShare; // the installation's own files, <prefix>/share/larkspan
    QString userFolder;     // the per-user data folder
};

// The places for this process: the executable's folder, the share folder that an
// installation puts beside its bin folder, and QStandardPaths::AppDataLocation.
DataFolderPlaces dataFolderPlaces();

// True when a file can be made in the folder: a real write, which also sees read-only
// mounts and access lists.
bool folderCanBeWritten(const QString& folder);

// The data folder for these places. The program folder's writability is asked of
// `canWrite`.
QString chooseDataFolder(const DataFolderPlaces& places,
                         const std::function<bool(const QString&)>& canWrite = folderCanBeWritten);

// Makes the user data folder when it does not exist yet, with the data files found beside
// the program and the installation's ProposalOptions.txt copied in. The folder appears
// whole or not at all, so the copy is made exactly once. Returns an empty text on
// success, otherwise what went wrong in plain words.
QString prepareDataFolder(const QString& folder, const DataFolderPlaces& places);

// Chooses and prepares this process's data folder and makes it the AppFolder. A failure
// is shown to the user, and the result is false: the program cannot run without it.
bool useDataFolder();
