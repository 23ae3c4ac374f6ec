/*
 * Checks that the mapping tables, built lazily behind LCMapStringA and MapUtf8, come out whole
 * when many threads make the first call at once. Each test starts three threads per rule set and
 * collects their results. After joining them, it repeats each mapping on the main thread, when the
 * tables surely exist, and compares the two.
 */
#include "text/lc_map_string.h"
#include "text/text_mapping.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// The mapping tables are built on first use; threads that race to that first
// use must all get whole tables. Each case runs in a fresh process, so the
// tables really are built here.
TEST(MappingThreads, FirstUseFromManyThreadsAgreesWithOneThread) {
    // The source mixes kana, voiced kana, half-width kana, ASCII and full-width letters, so each
    // flag set below changes something.
    const std::string source = "\x82\xA0\x82\xAA\x83\x4B\xB6\xDE abc \x82\x60"; // あがガｶﾞ abc Ａ
    const DWORD flagSets[] = {
        LCMAP_HALFWIDTH | LCMAP_KATAKANA,
        LCMAP_FULLWIDTH | LCMAP_HIRAGANA,
        LCMAP_FULLWIDTH | LCMAP_UPPERCASE,
        LCMAP_LOWERCASE,
    };
    // Index i picks set i modulo the number of sets, so threads with the same rules race each
    // other as well as threads with other rules.
    constexpr int ThreadsPerSet = 3;

    // Results are sized before any thread starts, and each thread writes only its own slot, so no
    // lock is needed.
    std::vector<std::string> results(std::size(flagSets) * ThreadsPerSet);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] {
            char destination[64] = {};
            int written =
                LCMapStringA(GetUserDefaultLCID(), flagSets[i % std::size(flagSets)], source.data(),
                             static_cast<int>(source.size()), destination, sizeof destination);
            // A failed call returns 0 and leaves the slot empty.
            results[i].assign(destination, static_cast<std::size_t>(written));
        });
    for (std::thread& thread : threads)
        thread.join();

    for (std::size_t i = 0; i < results.size(); ++i) {
        char destination[64] = {};
        int written =
            LCMapStringA(GetUserDefaultLCID(), flagSets[i % std::size(flagSets)], source.data(),
                         static_cast<int>(source.size()), destination, sizeof destination);
        // Requiring a non-zero length stops two failures, both empty, from passing as a match.
        ASSERT_GT(written, 0);
        EXPECT_EQ(results[i], std::string(destination, static_cast<std::size_t>(written))) << i;
    }
}

// The same for the UTF-8 engine's tables.
TEST(MappingThreads, FirstUtf8UseFromManyThreadsAgreesWithOneThread) {
    const std::string source = "あがガｶﾞ abc Ａ ゔé ﾜﾞ";
    const MappingRules ruleSets[] = {
        {WidthMapping::Half, KanaMapping::Katakana, CaseMapping::Keep},
        {WidthMapping::Full, KanaMapping::Hiragana, CaseMapping::Keep},
        {WidthMapping::Full, KanaMapping::Keep, CaseMapping::Upper},
        {WidthMapping::Keep, KanaMapping::Keep, CaseMapping::Lower},
    };
    constexpr int ThreadsPerSet = 3;
    auto map = [&](std::size_t i) {
        // Three output bytes per input byte gives room for any widening.
        std::string out(source.size() * 3, '\0');
        MappingStep step =
            MapUtf8(ruleSets[i % std::size(ruleSets)], source, out.data(), out.size(), true);
        out.resize(step.written);
        return out;
    };

    std::vector<std::string> results(std::size(ruleSets) * ThreadsPerSet);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] { results[i] = map(i); });
    for (std::thread& thread : threads)
        thread.join();

    for (std::size_t i = 0; i < results.size(); ++i) {
        // An empty result would mean a failed mapping, which must not pass as agreement.
        ASSERT_FALSE(results[i].empty());
        EXPECT_EQ(results[i], map(i)) << i;
    }
}

} // namespace
