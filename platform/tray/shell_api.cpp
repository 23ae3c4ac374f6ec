#include "tray/shell_api.h"

#include "base/dispatch.h"
#include "text/code_page.h"
#include "tray/desktop_tray.h"
#include "tray/tray_hosts.h"
#include "ui/application.h"

#include <QApplication>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <vector>

namespace {

struct TAreaState {
    std::mutex Lock;
    std::condition_variable CallEnded;
    std::unique_ptr<TNotificationArea> Area;
    // The desktop's area while it is the current one: it goes with the application.
    const TNotificationArea* Desktop = nullptr;
    bool DesktopEnded = false;
    // Calls running now, per area; an area is handed back only when it has none.
    std::map<const TNotificationArea*, int> Calls;
    std::function<void(bool)> Watch;
};

TAreaState& State() {
    static TAreaState state;
    return state;
}

// The program's windows leave the screen only while the area can bring them
// back: a live host shows the program's icon.
void GuardMinimizing() {
    if (Application)
        Application->CanMinimize = [] { return NotificationAreaPresent(); };
}

// The areas this thread is inside a call to (a call can run an event loop,
// and the loop another call).
thread_local std::vector<const TNotificationArea*> CallsOnThisThread;

bool OnGuiThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && app->thread() == QThread::currentThread();
}

std::unique_ptr<TNotificationArea> WaitUntilIdle(std::unique_lock<std::mutex>& Lock,
                                                 std::unique_ptr<TNotificationArea> Area) {
    TAreaState& state = State();
    state.CallEnded.wait(Lock, [&] { return !Area || !state.Calls.contains(Area.get()); });
    return Area;
}

// At the application's end, while Qt can still take the tray icons down.
void EndDesktopArea() {
    TAreaState& state = State();
    std::unique_lock lock(state.Lock);
    state.DesktopEnded = true;
    if (!state.Area || state.Area.get() != state.Desktop)
        return;
    state.Desktop = nullptr;
    std::unique_ptr<TNotificationArea> desktop = WaitUntilIdle(lock, std::move(state.Area));
    lock.unlock();
    desktop.reset();
}

// Keeps the current area alive for one call from this thread.
class TAreaCall {
public:
    TAreaCall() {
        TAreaState& state = State();
        std::lock_guard lock(state.Lock);
        if (!state.Area && !state.DesktopEnded && OnGuiThread() &&
            qobject_cast<QApplication*>(QCoreApplication::instance())) {
            state.Area = std::make_unique<TDesktopTray>(MakeDesktopTrayHosts());
            state.Desktop = state.Area.get();
            qAddPostRoutine(EndDesktopArea);
            GuardMinimizing();
        }
        FArea = state.Area.get();
        if (FArea) {
            ++state.Calls[FArea];
            CallsOnThisThread.push_back(FArea);
        }
    }
    ~TAreaCall() {
        if (!FArea)
            return;
        CallsOnThisThread.pop_back();
        TAreaState& state = State();
        std::lock_guard lock(state.Lock);
        if (--state.Calls[FArea] == 0)
            state.Calls.erase(FArea);
        state.CallEnded.notify_all();
    }
    TAreaCall(const TAreaCall&) = delete;
    TAreaCall& operator=(const TAreaCall&) = delete;

    TNotificationArea* Area() const { return FArea; }

private:
    TNotificationArea* FArea;
};

} // namespace

bool Shell_NotifyIconA(std::uint32_t Message, NOTIFYICONDATAA* Data) {
    if (!Data)
        return false;
    TAreaCall call;
    return call.Area() && call.Area()->Notify(Message, *Data);
}

std::unique_ptr<TNotificationArea> SetNotificationArea(std::unique_ptr<TNotificationArea> Area) {
    TAreaState& state = State();
    std::unique_lock lock(state.Lock);
    if (state.Area &&
        std::count(CallsOnThisThread.begin(), CallsOnThisThread.end(), state.Area.get()) > 0)
        throw EInvalidOperation(
            AnsiFromUtf8("通知領域は、その呼び出しの中からは取り替えられません"));
    std::unique_ptr<TNotificationArea> previous = std::move(state.Area);
    state.Area = std::move(Area);
    state.Desktop = nullptr;
    if (OnGuiThread())
        GuardMinimizing();
    return WaitUntilIdle(lock, std::move(previous));
}

bool NotificationAreaPresent() {
    TAreaCall call;
    return call.Area() && call.Area()->Present();
}

void SetNotificationAreaWatch(std::function<void(bool Present)> Changed) {
    TAreaState& state = State();
    std::lock_guard lock(state.Lock);
    state.Watch = std::move(Changed);
}

void NotificationAreaChanged(const TNotificationArea& Area, bool Present) {
    std::function<void(bool)> watch;
    {
        TAreaState& state = State();
        std::lock_guard lock(state.Lock);
        if (state.Area.get() != &Area)
            return;
        watch = state.Watch;
    }
    if (watch)
        Dispatch([&] { watch(Present); });
}
