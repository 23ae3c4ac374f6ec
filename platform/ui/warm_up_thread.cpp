/*
 * Starts the job on its own thread at once and joins it only once.
 */
#include "ui/warm_up_thread.h"

#include <system_error>
#include <utility>

TWarmUpThread::TWarmUpThread(std::function<void()> Job) {
    try {
        // A failed start leaves FThread unjoinable, so Wait and the destructor do nothing.
        FThread = std::thread(std::move(Job));
    } catch (const std::system_error&) {
    }
}

TWarmUpThread::~TWarmUpThread() {
    Wait();
}

void TWarmUpThread::Wait() {
    if (FThread.joinable())
        FThread.join();
}
