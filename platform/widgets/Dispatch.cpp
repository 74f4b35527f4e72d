#include "Dispatch.h"

#include "AppInfo.h"
#include "Desktop.h"
#include "RuntimeError.h"

#include <QThread>
#include <vector>

namespace Dispatch {

namespace {
// The event-loop level of each handler under way. A handler raised by code inside
// another one runs at the same level and passes its failure outwards; one raised by
// a modal box's own event loop runs a level deeper and is an outermost handler there,
// so no failure ever travels through an event loop.
std::vector<int>& activeLevels() {
    static std::vector<int> levels;
    return levels;
}
} // namespace

void run(const std::function<void()>& handler) {
    const int level = QThread::currentThread()->loopLevel();
    std::vector<int>& levels = activeLevels();
    const bool nested = !levels.empty() && levels.back() == level;
    levels.push_back(level);
    struct Leave {
        std::vector<int>& levels;
        ~Leave() { levels.pop_back(); }
    } leave{levels};
    if (nested) {
        handler();
        return;
    }
    runShowingFailure(handler);
}

bool runShowingFailure(const std::function<void()>& step) {
    try {
        step();
        return true;
    } catch (const RuntimeError& failure) {
        MsgBox(failure.message(), App::Title());
        return false;
    }
}

} // namespace Dispatch
