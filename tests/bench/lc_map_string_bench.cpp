#include "mixed_japanese_text.h"

#include "text/code_page.h"
#include "text/lc_map_string.h"
#include "text/text_mapping.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

const std::vector<std::string>& Lines() {
    static const std::vector<std::string> lines = [] {
        MixedJapaneseText generator(42);
        std::vector<std::string> made;
        for (int i = 0; i < 64; ++i)
            made.push_back(generator.Line(1024));
        return made;
    }();
    return lines;
}

// One conversion as the window makes it: a 1024-byte line into a 2080-byte
// area with capacity 2048.
void BM_LCMapStringA(benchmark::State& state) {
    auto flags = static_cast<DWORD>(state.range(0));
    std::vector<char> dest(2080);
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string& line = Lines()[i++ % Lines().size()];
        int n = LCMapStringA(GetUserDefaultLCID(), flags, line.data(),
                             static_cast<int>(line.size()), dest.data(), 2048);
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 1024);
}
BENCHMARK(BM_LCMapStringA)
    ->ArgName("flags")
    ->Arg(LCMAP_HALFWIDTH | LCMAP_KATAKANA)
    ->Arg(LCMAP_FULLWIDTH | LCMAP_HIRAGANA)
    ->Arg(LCMAP_FULLWIDTH | LCMAP_UPPERCASE)
    ->Arg(LCMAP_LOWERCASE)
    ->Arg(0);

// The command-line converter's UTF-8 path on the same text.
void BM_MapUtf8(benchmark::State& state) {
    std::vector<std::string> lines;
    for (const std::string& line : Lines())
        lines.push_back(Utf8FromAnsi(line));
    MappingRules start{WidthMapping::Half, KanaMapping::Katakana, CaseMapping::Keep};
    std::vector<char> dest(4096);
    std::size_t bytes = 0;
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string& line = lines[i++ % lines.size()];
        MappingStep step = MapUtf8(start, line, dest.data(), dest.size());
        benchmark::DoNotOptimize(step);
        bytes += line.size();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_MapUtf8);

} // namespace

BENCHMARK_MAIN();
