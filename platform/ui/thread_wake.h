#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

// Wakes the thread that made it, from any thread: Wake may be called
// anywhere, Woken then runs from that thread's event loop (once for any
// number of wakes before it runs). It hands over through an eventfd, which
// ThreadSanitizer sees as the hand-over it is; a queued Qt call would pass
// through Qt's own locks, which it cannot see.
class TThreadWake {
public:
    explicit TThreadWake(std::function<void()> Woken);
    ~TThreadWake();
    TThreadWake(const TThreadWake&) = delete;
    TThreadWake& operator=(const TThreadWake&) = delete;

    void Wake();

private:
    int FFd;
    std::unique_ptr<QSocketNotifier> FNotifier;
    std::function<void()> FWoken;
};
