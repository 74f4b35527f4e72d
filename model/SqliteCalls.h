#pragma once

#include <sqlite3.h>

// SQLite's functions, taken at run time from a handle on SQLite's library rather than
// linked: the program loads SQLite only when a book is used (Qt's driver loads it), or on
// a thread of its own for the check made ahead (CheckAhead).
struct SqliteCalls {
    decltype(&sqlite3_open_v2) open = nullptr;
    decltype(&sqlite3_close_v2) close = nullptr;
    decltype(&sqlite3_exec) exec = nullptr;
    decltype(&sqlite3_interrupt) interrupt = nullptr;
    decltype(&sqlite3_prepare_v2) prepare = nullptr;
    decltype(&sqlite3_step) step = nullptr;
    decltype(&sqlite3_finalize) finalize = nullptr;
    decltype(&sqlite3_errmsg) errmsg = nullptr;
    decltype(&sqlite3_column_type) columnType = nullptr;
    decltype(&sqlite3_column_int64) columnInt64 = nullptr;
    decltype(&sqlite3_column_double) columnDouble = nullptr;
    decltype(&sqlite3_column_text) columnText = nullptr;
    decltype(&sqlite3_column_bytes) columnBytes = nullptr;
    bool found = false; // every one of them
};

// The functions of the library behind `library` (a handle from dlopen, or none).
SqliteCalls takeSqliteCalls(void* library);
