#include "CheckAhead.h"

#include "FileSystem.h"
#include "SqliteBook.h"
#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <malloc.h>
#include <map>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace SqliteBook {
namespace {

// What identifies a file's content without reading it.
struct FileState {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    bool operator==(const FileState& other) const {
        const auto same = [](const timespec& a, const timespec& b) {
            return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
        };
        return device == other.device && inode == other.inode && size == other.size &&
               same(modified, other.modified) && same(changed, other.changed);
    }
};

// The state of an ordinary file at `path`; none for a link, a folder or nothing.
std::optional<FileState> stateOf(const QString& path) {
    struct stat found {};
    if (::lstat(QFile::encodeName(path).constData(), &found) != 0 || !S_ISREG(found.st_mode))
        return std::nullopt;
    return FileState{found.st_dev, found.st_ino, found.st_size, found.st_mtim, found.st_ctim};
}

// A journal (or another of SQLite's companions) beside the file: a change may have been cut
// short, and the next read-write opening rolls it back.
bool hasJournal(const QString& path) {
    const QStringList suffixes = companionSuffixes();
    return std::any_of(suffixes.begin(), suffixes.end(),
                       [&](const QString& suffix) { return PathExists(path + suffix); });
}

struct Ahead {
    std::mutex mutex;
    std::thread thread;
    std::atomic<bool> stop{false};
    std::atomic<bool> running{false};
    std::map<QString, FileState> sound; // under the mutex
    // The connection of the check going on, and SQLite's call that interrupts it; under the
    // mutex.
    sqlite3* checking = nullptr;
    decltype(&sqlite3_interrupt) interrupt = nullptr;

    std::vector<QString> paths; // those of the check going on, by keyOf

    ~Ahead() {
        {
            const std::lock_guard lock(mutex);
            stop = true;
            if (checking)
                interrupt(checking);
        }
        if (thread.joinable())
            thread.join();
    }
};

// The name a file is remembered by: the same however the book and SQLite spell its path.
QString keyOf(const QString& path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

Ahead& ahead() {
    static Ahead state;
    return state;
}

// SQLite's quick check of the file, read-only; true when it found every page sound.
bool quickCheck(const QString& path, Ahead& state) {
    sqlite3* db = nullptr;
    bool sound = false;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        {
            // From here a stop interrupts the check, between one page and the next.
            const std::lock_guard lock(state.mutex);
            state.checking = db;
            state.interrupt = sqlite3_interrupt;
        }
        // The check reads each page once: a small cache does it as fast, in less memory.
        if (!state.stop)
            sqlite3_exec(db, "PRAGMA cache_size = 64", nullptr, nullptr, nullptr);
        sqlite3_stmt* statement = nullptr;
        if (!state.stop &&
            sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            const unsigned char* verdict = sqlite3_column_text(statement, 0);
            sound = verdict && std::strcmp(reinterpret_cast<const char*>(verdict), "ok") == 0 &&
                    sqlite3_step(statement) == SQLITE_DONE;
        }
        sqlite3_finalize(statement);
        const std::lock_guard lock(state.mutex);
        state.checking = nullptr;
    }
    sqlite3_close_v2(db);
    return sound && !state.stop;
}

void checkFiles(const QStringList& paths) {
    Ahead& state = ahead();
    // The processor only when nothing else wants it: the user's work comes first.
    sched_param idle{};
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &idle);
    for (const QString& path : paths) {
        if (state.stop)
            break;
        const std::optional<FileState> before = stateOf(path);
        if (!before || hasJournal(path))
            continue;
        if (quickCheck(path, state) && stateOf(path) == before && !hasJournal(path)) {
            const std::lock_guard lock(state.mutex);
            state.sound[keyOf(path)] = *before;
        }
    }
#ifdef __GLIBC__
    // What the check took is given back to the system, from this thread's heap too.
    malloc_trim(0);
#endif
    state.running = false;
}

} // namespace

void checkAhead(const QStringList& paths) {
    stopCheckingAhead();
    Ahead& state = ahead();
    const std::lock_guard lock(state.mutex);
    state.sound.clear();
    state.paths.clear();
    for (const QString& path : paths)
        state.paths.push_back(keyOf(path));
    state.stop = false;
    state.running = true;
    state.thread = std::thread(checkFiles, paths);
}

bool isCheckingAhead() {
    return ahead().running;
}

namespace {
// Waits for the check going on, at an ordinary priority, so that it is not left waiting for
// idle time; stopped first when `stop`.
void joinCheck(bool stop) {
    Ahead& state = ahead();
    std::thread thread;
    {
        const std::lock_guard lock(state.mutex);
        if (stop) {
            state.stop = true;
            if (state.checking)
                state.interrupt(state.checking);
        }
        thread = std::move(state.thread);
    }
    if (!thread.joinable())
        return;
    sched_param normal{};
    pthread_setschedparam(thread.native_handle(), SCHED_OTHER, &normal);
    thread.join();
}
} // namespace

void stopCheckingAhead() {
    joinCheck(true);
}

bool foundSoundAhead(const QString& path) {
    Ahead& state = ahead();
    const QString key = keyOf(path);
    bool checkedAhead;
    {
        const std::lock_guard lock(state.mutex);
        checkedAhead = std::find(state.paths.begin(), state.paths.end(), key) != state.paths.end();
    }
    if (!checkedAhead)
        return false;
    // The check going on reads what the opening would read: waited for, not begun again.
    joinCheck(false);
    const std::lock_guard lock(state.mutex);
    const auto found = state.sound.find(key);
    if (found == state.sound.end())
        return false;
    const FileState checked = found->second;
    state.sound.erase(found);
    return !hasJournal(path) && stateOf(path) == checked;
}

} // namespace SqliteBook
