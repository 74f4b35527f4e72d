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
//
// A data folder must be the user's own and closed to everybody else, or files planted in
// it by another user would be read and written through; and it must take a write, or the
// user could neither save the profile nor print. A folder that fails either is passed
// over for the next: the program folder for the user's data folder, that one for a folder
// of the program's own making beside it, ~/.local/share/Larkspan-private. Once made, that
// one stays the user's data folder. Data files come along only from a folder that is safe
// but cannot be written; a folder open to others, or someone else's, gives nothing.
struct DataFolderPlaces {
    QString programFolder;  // the executable's folder
    QString installedShare; // the installation's own files, <prefix>/share/larkspan
    QString userFolder;     // the per-user data folder
    QString ownFolder;      // the per-user folder the program makes when userFolder cannot serve
};

// The places for this process: the executable's folder, the share folder that an
// installation puts beside its bin folder, QStandardPaths::AppDataLocation and the
// program's own folder beside it.
DataFolderPlaces dataFolderPlaces();

// What a look at a folder finds.
struct FolderState {
    bool exists = false;       // a folder is there
    bool writable = false;     // a file can be made in it: a real write, which also sees
                               // read-only mounts and access lists
    bool yours = false;        // it belongs to this user, or to root, who can change anything
    bool openToOthers = false; // its group or all users may change what it holds
};

FolderState examineFolder(const QString& folder);

// True when a file can be made in the folder.
bool folderCanBeWritten(const QString& folder);

struct DataFolderChoice {
    QString folder;   // the data folder; empty when none can serve
    QString copyFrom; // for a folder still to be made: whose data files it starts with
                      // (empty: none)
    QString notice;   // why folders were passed over, for the user; empty when all is well
    // A folder of the user's own with the user's data is open to others: no folder is
    // chosen until it is mended as the notice says, so that its book is never replaced by
    // an empty one.
    bool mendFirst = false;
};

// The data folder for these places. Folders are looked at through `examine`; choosing only
// looks, it never makes or copies anything.
DataFolderChoice
decideDataFolder(const DataFolderPlaces& places,
                 const std::function<FolderState(const QString&)>& examine = examineFolder);
QString chooseDataFolder(const DataFolderPlaces& places);

// Makes the data folder when it does not exist yet, with the data files of `copyFrom` (when
// given) and the installation's ProposalOptions.txt copied in. The folder appears whole or
// not at all, so the copy is made exactly once, and it is open to its owner alone. Returns
// an empty text on success, otherwise what went wrong in plain words.
QString prepareDataFolder(const QString& folder, const DataFolderPlaces& places,
                          const QString& copyFrom);

// Chooses and prepares the data folder and makes it the AppFolder; why a folder was passed
// over is told to the user. A failure is told too, and the result is false: the program
// cannot run without a data folder.
bool useDataFolder(const DataFolderPlaces& places = dataFolderPlaces());
