#pragma once

#include <chrono>
#include <functional>

// The local wall-clock time: the system clock in the time zone of TZ (read
// again at every call), or whatever a test has put in its place.
using TLocalClock = std::function<std::chrono::local_seconds()>;

std::chrono::local_seconds LocalNow();

// Today's local date and the current local time of day.
std::chrono::year_month_day LocalDate();
std::chrono::seconds LocalTime();

// Replaces the system clock; an empty function restores it.
void SetLocalClock(TLocalClock clock);
