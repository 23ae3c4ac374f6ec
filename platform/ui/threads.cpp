#include "ui/threads.h"

#include "base/dispatch.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <chrono>
#include <deque>

namespace {

// Set while the program starts, before any thread of ours exists.
const std::thread::id MainThreadId = std::this_thread::get_id();

bool OnMainThread() {
    return std::this_thread::get_id() == MainThreadId;
}

struct TSyncRequest {
    const std::function<void()>& Method;
    bool Done = false;
};

// What the threads and the main thread meet on. Never destroyed: a thread
// may still be waiting on it while the program ends.
struct TSyncState {
    std::mutex Lock;
    // A request came or was run, or a thread finished.
    std::condition_variable Changed;
    std::deque<TSyncRequest*> Pending;
};

TSyncState& Sync() {
    static auto* state = new TSyncState;
    return *state;
}

// Without an application object nothing is posted; WaitFor on the main
// thread still runs what waits.
void PostToMainThread(std::function<void()> Action) {
    if (QCoreApplication* application = QCoreApplication::instance())
        QMetaObject::invokeMethod(application, std::move(Action), Qt::QueuedConnection);
}

// Called by a thread with the synchronize lock held. Qt's event queue hands
// the posted call over behind locks the race detector cannot see; the woken
// call takes the synchronize lock before anything else, so the post is seen
// to happen before the main thread uses or frees it. The call captures
// nothing, so nothing of it is read before that lock is taken.
void WakeMainThread() {
    if (QCoreApplication* application = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            application, [] { CheckSynchronize(); }, Qt::QueuedConnection);
}

} // namespace

TThread::TThread() {
    FThread = std::thread([this] { Run(); });
}

TThread::~TThread() {
    EndThread();
    FThread.join();
}

void TThread::EndThread() {
    FFreeOnTerminate = false; // being destroyed already
    Terminate();
    Resume();
    WaitFor();
}

void TThread::Run() {
    {
        std::unique_lock lock(FLock);
        FWake.wait(lock, [this] { return !FSuspended || FTerminated; });
    }
    if (!FTerminated) {
        try {
            Execute();
        } catch (...) {
            // A failure in Execute ends the thread, as returning would.
        }
    }
    Synchronize([this] {
        if (OnTerminate)
            OnTerminate(this);
        if (FFreeOnTerminate)
            PostToMainThread([this] { Dispatch([this] { delete this; }); });
    });
    {
        std::lock_guard lock(Sync().Lock);
        FFinished = true;
    }
    Sync().Changed.notify_all();
}

void TThread::Resume() {
    {
        std::lock_guard lock(FLock);
        FSuspended = false;
    }
    FWake.notify_all();
}

bool TThread::Suspended() const {
    std::lock_guard lock(FLock);
    return FSuspended;
}

void TThread::Suspend() {
    std::unique_lock lock(FLock);
    FSuspended = true;
    FWake.wait(lock, [this] { return !FSuspended || FTerminated; });
    FSuspended = false;
}

void TThread::Terminate() {
    {
        std::lock_guard lock(FLock);
        FTerminated = true;
    }
    FWake.notify_all();
}

bool TThread::SleepUnlessTerminated(unsigned Milliseconds) {
    std::unique_lock lock(FLock);
    return !FWake.wait_for(lock, std::chrono::milliseconds(Milliseconds),
                           [this] { return FTerminated.load(); });
}

void TThread::WaitFor() {
    bool onMain = OnMainThread();
    std::unique_lock lock(Sync().Lock);
    while (!FFinished) {
        if (onMain && !Sync().Pending.empty()) {
            lock.unlock();
            CheckSynchronize();
            lock.lock();
        } else {
            Sync().Changed.wait(lock);
        }
    }
}

void TThread::Synchronize(const std::function<void()>& Method) {
    if (OnMainThread()) {
        Dispatch(Method);
        return;
    }
    TSyncRequest request{Method};
    {
        std::lock_guard lock(Sync().Lock);
        Sync().Pending.push_back(&request);
        WakeMainThread();
    }
    Sync().Changed.notify_all();
    std::unique_lock lock(Sync().Lock);
    Sync().Changed.wait(lock, [&request] { return request.Done; });
}

void CheckSynchronize() {
    if (!OnMainThread())
        return;
    for (;;) {
        TSyncRequest* request;
        {
            std::lock_guard lock(Sync().Lock);
            if (Sync().Pending.empty())
                return;
            request = Sync().Pending.front();
            Sync().Pending.pop_front();
        }
        Dispatch(request->Method);
        {
            std::lock_guard lock(Sync().Lock);
            request->Done = true;
        }
        Sync().Changed.notify_all();
    }
}

void Sleep(unsigned Milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(Milliseconds));
}
