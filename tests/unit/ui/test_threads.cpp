/*
 * Tests a thread class whose Execute runs on a worker once Resume is called. Synchronize hands
 * work to the main thread, and OnTerminate and FreeOnTerminate deletion also run there;
 * suspension, early termination and failures are covered too. TProbeThread exposes the protected
 * helpers and runs whatever Body a test sets. The main thread pumps Qt events through WaitUntil so
 * queued calls can run, except where WaitFor alone has to drain them.
 */
#include "base/dispatch.h"
#include "base/exception.h"
#include "ui/threads.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Set during static initialisation, before main, so it holds the main thread's id for later
// comparisons.
const std::thread::id MainThread = std::this_thread::get_id();

// Pumps events in 10 ms slices with a 1 ms pause. It gives up after 20 seconds, so a hung worker
// fails the test instead of blocking it forever.
bool WaitUntil(const std::function<bool()>& Condition) {
    QElapsedTimer timer;
    timer.start();
    while (!Condition()) {
        if (timer.elapsed() > 20000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// A thread that runs Body, handing it the thread itself.
class TProbeThread : public TThread {
public:
    std::function<void(TProbeThread&)> Body;
    // Atomic because the worker writes it and the main thread reads it.
    std::atomic<bool> Executed = false;

    using TThread::SleepUnlessTerminated;
    using TThread::Suspend;
    using TThread::Synchronize;

    // EndThread runs while Body and Destroyed still exist. Destroyed then reports which thread
    // performed the deletion.
    ~TProbeThread() override {
        EndThread();
        if (Destroyed)
            Destroyed(std::this_thread::get_id());
    }
    std::function<void(std::thread::id)> Destroyed;

protected:
    void Execute() override {
        Executed = true;
        if (Body)
            Body(*this);
    }
};

// The worker blocks in Synchronize until the main thread has run the call, so ranOn is set once
// Synchronize returns. The journal needs no lock because only the main thread touches it.
TEST(ThreadTest, SynchronizeRunsOnTheMainThreadWhileTheCallerWaits) {
    std::vector<std::string> journal; // touched by the main thread only
    std::atomic<bool> returned = false;
    TProbeThread thread;
    thread.Body = [&](TProbeThread& Self) {
        std::thread::id ranOn;
        Self.Synchronize([&] {
            ranOn = std::this_thread::get_id();
            journal.push_back("synchronized");
        });
        EXPECT_EQ(ranOn, MainThread);
        returned = true;
    };
    thread.Resume();
    ASSERT_TRUE(WaitUntil([&] { return returned.load(); }));
    thread.WaitFor();
    EXPECT_EQ(journal, std::vector<std::string>{"synchronized"});
}

// All three queued calls run inside WaitFor itself, which is how value reaches 3 with no event
// loop.
TEST(ThreadTest, WaitForOnTheMainThreadRunsPendingSynchronizeCalls) {
    int value = 0;
    TProbeThread thread;
    thread.Body = [&](TProbeThread& Self) {
        for (int i = 0; i < 3; ++i)
            Self.Synchronize([&] { ++value; });
    };
    thread.Resume();
    thread.WaitFor(); // no event loop runs here
    EXPECT_EQ(value, 3);
}

TEST(ThreadTest, OnTerminateRunsOnTheMainThreadAfterExecute) {
    std::vector<std::string> journal;
    TProbeThread thread;
    thread.Body = [&](TProbeThread& Self) {
        Self.Synchronize([&] { journal.push_back("execute"); });
    };
    thread.OnTerminate = [&](TObject* Sender) {
        EXPECT_EQ(Sender, &thread);
        EXPECT_EQ(std::this_thread::get_id(), MainThread);
        journal.push_back("terminate");
    };
    thread.Resume();
    thread.WaitFor();
    EXPECT_EQ(journal, (std::vector<std::string>{"execute", "terminate"}));
}

// The thread deletes itself, so the test holds no reference afterwards and only waits for both
// journal entries.
TEST(ThreadTest, FreeOnTerminateDeletesOnTheMainThreadAfterOnTerminate) {
    std::vector<std::string> journal;
    std::thread::id deletedOn;
    auto* thread = new TProbeThread;
    thread->SetFreeOnTerminate(true);
    thread->OnTerminate = [&](TObject*) { journal.push_back("terminate"); };
    thread->Destroyed = [&](std::thread::id On) {
        deletedOn = On;
        journal.push_back("deleted");
    };
    thread->Resume();
    ASSERT_TRUE(WaitUntil([&] { return journal.size() == 2; }));
    EXPECT_EQ(journal, (std::vector<std::string>{"terminate", "deleted"}));
    EXPECT_EQ(deletedOn, MainThread);
}

// A new thread starts suspended. The 50 ms pause checks that the worker stays parked in Suspend
// until the second Resume.
TEST(ThreadTest, ASuspendedThreadGoesOnWhenResumed) {
    std::atomic<int> step = 0;
    TProbeThread thread;
    thread.Body = [&](TProbeThread& Self) {
        step = 1;
        Self.Suspend();
        step = 2;
    };
    EXPECT_TRUE(thread.Suspended());
    thread.Resume();
    ASSERT_TRUE(WaitUntil([&] { return step == 1 && thread.Suspended(); }));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(step, 1);
    thread.Resume();
    thread.WaitFor();
    EXPECT_EQ(step, 2);
}

// Terminate comes before any Resume. OnTerminate has still run by the end of the scope, even
// though Execute never did.
TEST(ThreadTest, AThreadNeverResumedEndsWithoutRunning) {
    bool terminated = false;
    {
        TProbeThread thread;
        thread.OnTerminate = [&](TObject*) { terminated = true; };
        thread.Terminate();
        thread.WaitFor();
        EXPECT_FALSE(thread.Executed);
    }
    EXPECT_TRUE(terminated);
}

// Leaving the scope destroys both threads. The hour-long sleep returns false early, and the parked
// loop wakes to find Terminated set. The 60 s bound shows that neither waited out its delay.
TEST(ThreadTest, DestructionCutsASleepShortAndReleasesAParkedThread) {
    std::atomic<bool> slept = false;
    std::atomic<bool> cut = false;
    auto start = std::chrono::steady_clock::now();
    {
        TProbeThread sleeper;
        sleeper.Body = [&](TProbeThread& Self) {
            slept = true;
            cut = !Self.SleepUnlessTerminated(3600 * 1000);
        };
        TProbeThread parked;
        parked.Body = [](TProbeThread& Self) {
            while (!Self.Terminated())
                Self.Suspend();
        };
        sleeper.Resume();
        parked.Resume();
        ASSERT_TRUE(WaitUntil([&] { return slept && parked.Suspended(); }));
    }
    EXPECT_TRUE(cut);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 60s);
}

// An exception leaving Execute ends the thread and still runs OnTerminate, without reaching the
// test.
TEST(ThreadTest, AFailureInExecuteEndsTheThread) {
    bool terminated = false;
    TProbeThread thread;
    thread.Body = [](TProbeThread&) { throw std::runtime_error("broken"); };
    thread.OnTerminate = [&](TObject*) { terminated = true; };
    thread.Resume();
    thread.WaitFor();
    EXPECT_TRUE(terminated);
}

// The exception thrown in the synchronized call goes to the handler, and Synchronize returns
// normally so the worker goes on. The handler is cleared before the checks because it captures the
// local vector.
TEST(ThreadTest, AFailureInASynchronizedCallIsReportedOnTheMainThread) {
    std::vector<std::string> reported;
    SetExceptionHandler([&](const Exception& E) { reported.push_back(E.Message()); });
    std::atomic<bool> wentOn = false;
    TProbeThread thread;
    thread.Body = [&](TProbeThread& Self) {
        Self.Synchronize([] { throw EInvalidOperation("refused"); });
        wentOn = true;
    };
    thread.Resume();
    thread.WaitFor();
    SetExceptionHandler({});
    EXPECT_TRUE(wentOn);
    EXPECT_EQ(reported, std::vector<std::string>{"refused"});
}

} // namespace
