#include "mixed_japanese_text.h"

#include "text/code_page.h"
#include "text/lc_map_string.h"
#include "text/text_mapping.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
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

struct OptionSet {
    const char* name;
    MappingRules rules;
};

// The option sets of scripts/bench-convert.sh.
constexpr OptionSet kOptionSets[] = {
    {"half", {WidthMapping::Half, KanaMapping::Keep, CaseMapping::Keep}},
    {"full", {WidthMapping::Full, KanaMapping::Keep, CaseMapping::Keep}},
    {"katakana", {WidthMapping::Keep, KanaMapping::Katakana, CaseMapping::Keep}},
    {"upper", {WidthMapping::Keep, KanaMapping::Keep, CaseMapping::Upper}},
    {"all three", {WidthMapping::Half, KanaMapping::Katakana, CaseMapping::Upper}},
};

using Mapper = MappingStep (*)(const MappingRules&, std::string_view, char*, std::size_t, bool);

// A whole text through the engine as velnor-convert feeds it, in 256 KB
// pieces into a result area that stays in the cache, without the I/O.
void MapText(benchmark::State& state, const std::string& text, Mapper map, MappingRules rules) {
    constexpr std::size_t kPiece = 256 * 1024;
    std::vector<char> result(3 * kPiece);
    for (auto _ : state) {
        std::string_view rest = text;
        while (!rest.empty()) {
            std::string_view piece = rest.substr(0, kPiece);
            MappingStep step =
                map(rules, piece, result.data(), result.size(), piece.size() == rest.size());
            benchmark::DoNotOptimize(result.data());
            // A piece cut inside a character leaves its last bytes for the next.
            rest.remove_prefix(step.consumed);
            if (step.consumed == 0)
                break;
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// Registers MapText for each option set on a text file whose name ends in
// .cp932 or .utf-8, as bench-convert makes them.
void RegisterTextFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    auto text = std::make_shared<std::string>(std::istreambuf_iterator<char>(file),
                                              std::istreambuf_iterator<char>());
    bool cp932 = path.ends_with(".cp932");
    std::string name = path.substr(path.find_last_of('/') + 1);
    for (const OptionSet& set : kOptionSets) {
        benchmark::RegisterBenchmark((name + "/" + set.name).c_str(), [text, cp932,
                                                                       rules = set.rules](
                                                                          benchmark::State& state) {
            MapText(state, *text, cp932 ? MapCp932 : MapUtf8, rules);
        })->Unit(benchmark::kMillisecond);
    }
}

} // namespace

// lc_map_string_bench [benchmark flags] [TEXT.cp932|TEXT.utf-8]...
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (int i = 1; i < argc; ++i)
        RegisterTextFile(argv[i]);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
