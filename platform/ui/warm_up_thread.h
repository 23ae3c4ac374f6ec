#pragma once

#include <functional>
#include <thread>

// Start-up work done on a second processor while the main thread goes on,
// such as reading configuration that the main thread needs a little later
// and would otherwise wait for. The job must be safe to run beside the main
// thread; Wait(), or the destructor, joins it. Without a thread the job is
// skipped, and the main thread does the work itself when it gets there.
class TWarmUpThread {
public:
    explicit TWarmUpThread(std::function<void()> Job);
    ~TWarmUpThread();
    TWarmUpThread(const TWarmUpThread&) = delete;
    TWarmUpThread& operator=(const TWarmUpThread&) = delete;

    void Wait();

private:
    std::thread FThread;
};
