/*
 * Runs handlers so that a RuntimeError from one ends in a message box. Nested runs let it pass to
 * the outermost, which alone shows it.
 */
#include "Dispatch.h"

#include "AppInfo.h"
#include "Desktop.h"
#include "RuntimeError.h"

namespace Dispatch {

namespace {
int depth = 0;
}

void run(const std::function<void()>& handler) {
    if (depth > 0) {
        ++depth;
        struct Leave {
            ~Leave() { --depth; }
        } leave;
        handler();
        return;
    }
    ++depth;
    try {
        handler();
    } catch (const RuntimeError& failure) {
        depth = 0;
        MsgBox(failure.message(), App::Title());
        return;
    }
    --depth;
}

} // namespace Dispatch
