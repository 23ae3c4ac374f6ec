/*
 * Calls Woken on the loop of the thread that built the object whenever any thread calls Wake. With
 * an eventfd, Wake adds one to the kernel counter and a socket notifier on the building thread
 * reads it back and runs Woken. Without one, Wake queues a call on FReceiver instead.
 */
#include "tray/thread_wake.h"

#include <QObject>
#include <QSocketNotifier>

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

TThreadWake::TThreadWake(std::function<void()> Woken, TChannel Channel)
    : FReceiver(std::make_unique<QObject>()), FWoken(std::move(Woken)) {
    if (Channel == TChannel::EventFd)
        FFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (FFd < 0)
        return;
    FNotifier = std::make_unique<QSocketNotifier>(FFd, QSocketNotifier::Read);
    QObject::connect(FNotifier.get(), &QSocketNotifier::activated, FNotifier.get(), [this] {
        std::uint64_t count = 0;
        // Reading resets the counter to zero, so any number of wakes before this read give one
        // call of Woken.
        if (read(FFd, &count, sizeof count) == sizeof count && FWoken)
            FWoken();
    });
}

TThreadWake::~TThreadWake() {
    // The notifier goes before the descriptor is closed, so it never watches a closed one.
    FNotifier.reset();
    FReceiver.reset();
    if (FFd >= 0)
        close(FFd);
}

void TThreadWake::Wake() {
    if (FFd < 0) {
        QMetaObject::invokeMethod(
            FReceiver.get(),
            [this] {
                if (FWoken)
                    FWoken();
            },
            Qt::QueuedConnection);
        return;
    }
    std::uint64_t one = 1;
    // Only a full counter (2^64 - 2 wakes unread) can refuse, and then a wake is pending anyway.
    [[maybe_unused]] ssize_t written = write(FFd, &one, sizeof one);
}
