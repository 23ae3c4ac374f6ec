#include "ui/warm_up_thread.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Plain data, no atomics: under ThreadSanitizer the join is all that orders
// the job's writes before the reads here.
TEST(WarmUpThreadTest, WhatTheJobMadeIsSeenOnceWaitReturns) {
    std::vector<int> made;
    std::thread::id ranOn;
    TWarmUpThread warmUp([&] {
        made.assign(4096, 7);
        ranOn = std::this_thread::get_id();
    });
    warmUp.Wait();
    EXPECT_EQ(made, std::vector<int>(4096, 7));
    EXPECT_NE(ranOn, std::this_thread::get_id());
    warmUp.Wait(); // a second wait returns at once
}

TEST(WarmUpThreadTest, ItsEndWaitsForTheJob) {
    std::vector<int> made;
    {
        TWarmUpThread warmUp([&] { made.assign(4096, 7); });
    }
    EXPECT_EQ(made, std::vector<int>(4096, 7));
}

} // namespace
