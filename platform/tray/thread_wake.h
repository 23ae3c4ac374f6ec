#pragma once

#include <functional>
#include <memory>

class QObject;
class QSocketNotifier;

// Wakes the thread that made it, from any thread: Wake may be called
// anywhere, Woken then runs from that thread's event loop (once for any
// number of wakes before it runs). It hands over through an eventfd, which
// ThreadSanitizer sees as the hand-over it is; a queued Qt call would pass
// through Qt's own locks, which it cannot see. Where no eventfd can be made,
// a wake is a queued call all the same.
class TThreadWake {
public:
    enum class TChannel { EventFd, QueuedCall };

    explicit TThreadWake(std::function<void()> Woken, TChannel Channel = TChannel::EventFd);
    ~TThreadWake();
    TThreadWake(const TThreadWake&) = delete;
    TThreadWake& operator=(const TThreadWake&) = delete;

    void Wake();
    TChannel Channel() const { return FFd >= 0 ? TChannel::EventFd : TChannel::QueuedCall; }

private:
    int FFd = -1;
    std::unique_ptr<QSocketNotifier> FNotifier;
    // The GUI-side object the queued calls go to; made on the waking thread's
    // loop, so a call queued after it is gone is dropped.
    std::unique_ptr<QObject> FReceiver;
    std::function<void()> FWoken;
};
