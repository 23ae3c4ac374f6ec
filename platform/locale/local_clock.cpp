/*
 * Gives the local wall-clock time: LocalNow uses a clock set by SetLocalClock, else the system
 * time in the TZ zone, and LocalDate and LocalTime split its result into day and time of day.
 */
#include "locale/local_clock.h"

#include <algorithm>
#include <ctime>
#include <mutex>

namespace {

std::mutex ClockLock;
TLocalClock Clock;

std::chrono::local_seconds SystemLocalNow() {
    using namespace std::chrono;
    std::time_t now = system_clock::to_time_t(system_clock::now());
    std::tm local{};
    // Rereads TZ so a changed zone applies on the next call.
    tzset();
    localtime_r(&now, &local);
    auto date = local_days(year_month_day(year(local.tm_year + 1900),
                                          month(static_cast<unsigned>(local.tm_mon + 1)),
                                          day(static_cast<unsigned>(local.tm_mday))));
    // A leap second is shown as the last second of its minute.
    return date + hours(local.tm_hour) + minutes(local.tm_min) +
           seconds(std::min(local.tm_sec, 59));
}

} // namespace

std::chrono::local_seconds LocalNow() {
    TLocalClock clock;
    {
        std::lock_guard lock(ClockLock);
        // Copied under the lock and called after it, so the clock function runs without ClockLock
        // held.
        clock = Clock;
    }
    return clock ? clock() : SystemLocalNow();
}

std::chrono::year_month_day LocalDate() {
    return std::chrono::year_month_day(std::chrono::floor<std::chrono::days>(LocalNow()));
}

std::chrono::seconds LocalTime() {
    auto now = LocalNow();
    // Seconds since local midnight, 0..86399.
    return now - std::chrono::floor<std::chrono::days>(now);
}

void SetLocalClock(TLocalClock clock) {
    std::lock_guard lock(ClockLock);
    Clock = std::move(clock);
}
