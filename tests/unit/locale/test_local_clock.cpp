/*
 * Checks that LocalDate, LocalTime and LocalNow read whatever function SetLocalClock installs, and
 * that an empty function brings back the system clock, which follows TZ. The fixture saves TZ
 * before each test and puts back both the clock and TZ afterwards, so no test leaks into the next.
 */
#include "locale/local_clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

using namespace std::chrono;
using namespace std::chrono_literals;

namespace {

class LocalClock : public testing::Test {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        // An optional keeps an unset TZ apart from an empty one, so TearDown can restore exactly
        // what was there.
        FSavedTz = tz ? std::optional<std::string>(tz) : std::nullopt;
    }
    void TearDown() override {
        // TearDown runs even after a failed assertion, so a test that stops midway still leaves
        // the system clock installed.
        SetLocalClock({});
        FSavedTz ? setenv("TZ", FSavedTz->c_str(), 1) : unsetenv("TZ");
    }

private:
    std::optional<std::string> FSavedTz;
};

TEST_F(LocalClock, ReplacedClockGivesDateAndTimeOfDay) {
    local_seconds now = local_days(2024y / 3 / 5) + 23h + 59min + 59s;
    // The lambda captures `now` by reference, so reassigning `now` below changes what the clock
    // returns without installing it again.
    SetLocalClock([&] { return now; });
    EXPECT_EQ(LocalDate(), 2024y / 3 / 5);
    EXPECT_EQ(LocalTime(), 23h + 59min + 59s);

    // A time before the epoch has a negative count, and the date must still come out as that day
    // with one second into it.
    now = local_days(1969y / 12 / 31) + 0h + 0min + 1s;
    EXPECT_EQ(LocalDate(), 1969y / 12 / 31);
    EXPECT_EQ(LocalTime(), 1s);
}

// Differences within a minute allow for a slow machine between the two readings.
TEST_F(LocalClock, SystemClockFollowsTz) {
    auto utcNow = [] {
        return local_seconds(floor<seconds>(system_clock::now()).time_since_epoch());
    };

    setenv("TZ", "UTC0", 1);
    EXPECT_LT(abs(LocalNow() - utcNow()), 1min);

    setenv("TZ", "JST-9", 1);
    // In POSIX TZ strings the sign is inverted, so JST-9 is nine hours ahead of UTC.
    EXPECT_LT(abs(LocalNow() - utcNow() - 9h), 1min);

    SetLocalClock([] { return local_days(2000y / 1 / 1) + 0s; });
    EXPECT_EQ(LocalDate(), 2000y / 1 / 1);
    // The replaced clock ignored TZ; once it is removed, the TZ set above applies again.
    SetLocalClock({});
    EXPECT_LT(abs(LocalNow() - utcNow() - 9h), 1min);
}

} // namespace
