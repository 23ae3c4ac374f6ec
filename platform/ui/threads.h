#pragma once

#include "ui/component.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// A worker thread. It is made suspended: C++ builds the derived part of the
// object after this one, so Execute may only start once Resume is called on
// the whole object. Destroying a thread asks it to end, lets a suspended one
// go on and waits for it; a class with fields of its own that Execute uses
// ends the thread in its own destructor (EndThread) before they go.
class TThread : public TObject {
public:
    TThread();
    ~TThread() override;
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    // Starts a thread made suspended, or lets one go on that suspended itself.
    void Resume();
    bool Suspended() const;
    // Sets Terminated; wakes SleepUnlessTerminated and a suspended thread,
    // which goes on only to end.
    void Terminate();
    bool Terminated() const { return FTerminated; }
    // Waits until Execute has returned and OnTerminate has run. On the main
    // thread it runs the Synchronize calls of every thread meanwhile, so a
    // thread that synchronizes while being waited for cannot hang it.
    void WaitFor();

    bool FreeOnTerminate() const { return FFreeOnTerminate; }
    // The object deletes itself on the main thread after OnTerminate.
    void SetFreeOnTerminate(bool Value) { FFreeOnTerminate = Value; }
    // Runs on the main thread when Execute has ended; it is read there too,
    // so the main thread may change it while the thread runs.
    TNotifyEvent OnTerminate;

protected:
    virtual void Execute() = 0;
    // Runs Method on the main thread and waits until it has run; at once
    // when called on the main thread. A failure in Method is reported there.
    void Synchronize(const std::function<void()>& Method);
    // Suspends the calling thread, which must be this one, until Resume.
    void Suspend();
    // Sleeps, but wakes early on Terminate; false when woken so.
    bool SleepUnlessTerminated(unsigned Milliseconds);
    // Terminate, Resume, WaitFor: what the destructor does.
    void EndThread();

private:
    void Run();

    mutable std::mutex FLock;
    std::condition_variable FWake;
    bool FSuspended = true;
    std::atomic<bool> FTerminated = false;
    std::atomic<bool> FFreeOnTerminate = false;
    bool FFinished = false; // guarded by the synchronize lock
    std::thread FThread;
};

// Runs the Synchronize calls waiting for the main thread; the main loop does
// this by itself.
void CheckSynchronize();

void Sleep(unsigned Milliseconds);
