/*
 * Looks up SQLite's C functions by name in an already opened library and hands them back as typed
 * pointers.
 */
#include "SqliteCalls.h"

#include <dlfcn.h>
#include <type_traits>

SqliteCalls takeSqliteCalls(void* library) {
    SqliteCalls calls;
    if (!library)
        return calls;
    const auto take = [library](auto& call, const char* name) {
        // dlsym gives an untyped address; the cast takes its type from the member, so each name
        // must stand beside its own member.
        call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(dlsym(library, name));
        return call != nullptr;
    };
    // The chain stops at the first missing name and leaves the later pointers null, so check found
    // before calling through them.
    calls.found = take(calls.open, "sqlite3_open_v2") && take(calls.close, "sqlite3_close_v2") &&
                  take(calls.exec, "sqlite3_exec") && take(calls.interrupt, "sqlite3_interrupt") &&
                  take(calls.prepare, "sqlite3_prepare_v2") && take(calls.step, "sqlite3_step") &&
                  take(calls.finalize, "sqlite3_finalize") &&
                  take(calls.errmsg, "sqlite3_errmsg") &&
                  take(calls.columnType, "sqlite3_column_type") &&
                  take(calls.columnInt64, "sqlite3_column_int64") &&
                  take(calls.columnDouble, "sqlite3_column_double") &&
                  take(calls.columnText, "sqlite3_column_text") &&
                  take(calls.columnBytes, "sqlite3_column_bytes");
    return calls;
}
