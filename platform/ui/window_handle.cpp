/*
 * Keeps a process-wide registry of numbered death watches and calls every one of them from
 * TWindowHandle's destructor with the dying handle.
 */
#include "ui/window_handle.h"

#include <map>

namespace {

struct TDeathWatches {
    std::map<int, std::function<void(HWND)>> Watches;
    int Last = 0;
};

TDeathWatches& DeathWatches() {
    static TDeathWatches watches;
    return watches;
}

} // namespace

TWindowHandle::~TWindowHandle() {
    // A watch may remove itself or another while it runs.
    auto watches = DeathWatches().Watches;
    for (const auto& [number, watch] : watches)
        watch(this);
}

int AddWindowDeathWatch(std::function<void(HWND)> Watch) {
    TDeathWatches& watches = DeathWatches();
    // Numbers start at 1 and only grow, so removing an old number cannot drop a newer watch; an
    // unknown number erases nothing.
    watches.Watches[++watches.Last] = std::move(Watch);
    return watches.Last;
}

void RemoveWindowDeathWatch(int Number) {
    DeathWatches().Watches.erase(Number);
}
