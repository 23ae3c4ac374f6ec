// Every code point through the UTF-8 engine, for each rule, against what
// UnicodeData.txt says, read here on its own terms rather than through the
// generated tables.
#include "../case_name.h"
#include "text/text_mapping.h"
#include "text/unicode_tables.h"
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// The version of the database beside UnicodeData.txt, from the ReadMe.txt
// that Debian keeps with it, or "of an unknown version".
std::string DataVersion() {
    std::string path = UNICODE_DATA;
    std::ifstream readme(path.substr(0, path.rfind('/') + 1) + "ReadMe.txt");
    std::string line;
    while (std::getline(readme, line)) {
        std::size_t at = line.find("Version ");
        if (at != std::string::npos && line.find("of the Unicode Standard") != std::string::npos) {
            std::istringstream words(line.substr(at + 8));
            std::string version;
            words >> version;
            return version;
        }
    }
    return "of an unknown version";
}

// Another version's data differs from the tables in many places: one line
// says so rather than a flood of mismatches.
void RequireTheTablesVersion() {
    static const std::string data = DataVersion();
    if (data != unicode_tables::kVersion)
        FAIL() << "tables are " << unicode_tables::kVersion << ", data is " << data
               << ": regenerate";
}

constexpr char32_t kVoiced = 0x3099;
constexpr char32_t kSemiVoiced = 0x309A;

// What the database says, as plain maps.
struct Database {
    std::unordered_map<char32_t, char32_t> wide, narrow, katakana, hiragana, upper, lower;
    std::map<std::pair<char32_t, char32_t>, char32_t> composed; // (kana, mark)
    std::unordered_map<char32_t, std::pair<char32_t, char32_t>> decomposed;
};

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields(15);
    std::size_t field = 0;
    for (char c : line) {
        if (c == ';')
            ++field;
        else if (field < fields.size())
            fields[field] += c;
    }
    return fields;
}

char32_t Hex(const std::string& text) {
    return static_cast<char32_t>(std::stoul(text, nullptr, 16));
}

Database Read(const char* path) {
    std::ifstream in(path);
    if (!in)
        ADD_FAILURE() << "cannot read " << path << " (Debian package unicode-data)";
    Database db;
    std::map<std::string, char32_t> byName;
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> f = Fields(line);
        char32_t u = Hex(f[0]);
        byName[f[1]] = u;
        std::istringstream parts(f[5]);
        std::string tag, first, second;
        parts >> tag >> first >> second;
        if (tag == "<wide>") {
            db.wide[Hex(first)] = u;
            db.narrow[u] = Hex(first);
        } else if (tag == "<narrow>") {
            db.wide[u] = Hex(first);
            db.narrow[Hex(first)] = u;
        } else if (!tag.empty() && tag[0] != '<' && !first.empty() && second.empty()) {
            char32_t kana = Hex(tag), mark = Hex(first);
            if (mark == kVoiced || mark == kSemiVoiced) {
                db.composed[{kana, mark}] = u;
                db.decomposed[u] = {kana, mark};
            }
        }
        if (!f[12].empty())
            db.upper[u] = Hex(f[12]);
        if (!f[13].empty())
            db.lower[u] = Hex(f[13]);
    }
    for (const auto& [name, u] : byName) {
        if (name.rfind("HIRAGANA ", 0) != 0)
            continue;
        auto katakana = byName.find("KATAKANA " + name.substr(9));
        if (katakana != byName.end()) {
            db.katakana[u] = katakana->second;
            db.hiragana[katakana->second] = u;
        }
    }
    // The spacing marks ゛ ゜ narrow as the combining ones do.
    db.narrow[0x309B] = 0xFF9E;
    db.narrow[0x309C] = 0xFF9F;
    return db;
}

const Database& TheDatabase() {
    static const Database db = Read(UNICODE_DATA);
    return db;
}

char32_t Get(const std::unordered_map<char32_t, char32_t>& map, char32_t u) {
    auto found = map.find(u);
    return found == map.end() ? u : found->second;
}

void AppendUtf8(std::string& text, char32_t u) {
    char bytes[4];
    text.append(bytes, static_cast<std::size_t>(utf8::Encode(u, bytes)));
}

// Kana, then narrowing (a kana with a mark splits when its plain kana has a
// narrow form), then case on each character.
void AppendAfterWidening(const MappingRules& rules, char32_t u, std::string& text) {
    const Database& db = TheDatabase();
    if (rules.kana == KanaMapping::Katakana)
        u = Get(db.katakana, u);
    if (rules.kana == KanaMapping::Hiragana)
        u = Get(db.hiragana, u);
    char32_t chars[2] = {u, 0};
    int count = 1;
    if (rules.width == WidthMapping::Half) {
        auto split = db.decomposed.find(u);
        if (auto narrow = db.narrow.find(u); narrow != db.narrow.end()) {
            chars[0] = narrow->second;
        } else if (split != db.decomposed.end() && db.narrow.count(split->second.first)) {
            chars[0] = db.narrow.at(split->second.first);
            chars[1] = Get(db.narrow, split->second.second);
            count = 2;
        }
    }
    for (int i = 0; i < count; ++i) {
        char32_t c = chars[i];
        if (rules.letterCase == CaseMapping::Upper)
            c = Get(db.upper, c);
        if (rules.letterCase == CaseMapping::Lower)
            c = Get(db.lower, c);
        AppendUtf8(text, c);
    }
}

char32_t Widened(const MappingRules& rules, char32_t u) {
    return rules.width == WidthMapping::Full ? Get(TheDatabase().wide, u) : u;
}

void AppendExpected(const MappingRules& rules, char32_t u, std::string& text) {
    AppendAfterWidening(rules, Widened(rules, u), text);
}

// A character and a following mark: one kana when widening joins them, and
// when narrowing a kana and a combining mark, which narrow as the kana they
// make would.
void AppendExpectedWithMark(const MappingRules& rules, char32_t u, char32_t mark,
                            char32_t combining, std::string& text) {
    const Database& db = TheDatabase();
    auto joined = db.composed.find({Widened(rules, u), combining});
    bool joins = rules.width == WidthMapping::Full ||
                 (rules.width == WidthMapping::Half && mark == combining);
    if (joins && joined != db.composed.end())
        return AppendAfterWidening(rules, joined->second, text);
    AppendExpected(rules, u, text);
    AppendExpected(rules, mark, text);
}

bool IsSurrogate(char32_t u) {
    return u >= 0xD800 && u <= 0xDFFF;
}

struct SweepRules {
    const char* name;
    MappingRules rules;
};

void PrintTo(const SweepRules& r, std::ostream* os) {
    *os << r.name;
}

const SweepRules kSweeps[] = {
    {"half", {WidthMapping::Half, KanaMapping::Keep, CaseMapping::Keep}},
    {"full", {WidthMapping::Full, KanaMapping::Keep, CaseMapping::Keep}},
    {"katakana", {WidthMapping::Keep, KanaMapping::Katakana, CaseMapping::Keep}},
    {"hiragana", {WidthMapping::Keep, KanaMapping::Hiragana, CaseMapping::Keep}},
    {"upper", {WidthMapping::Keep, KanaMapping::Keep, CaseMapping::Upper}},
    {"lower", {WidthMapping::Keep, KanaMapping::Keep, CaseMapping::Lower}},
    {"half_katakana_upper", {WidthMapping::Half, KanaMapping::Katakana, CaseMapping::Upper}},
    {"full_hiragana_lower", {WidthMapping::Full, KanaMapping::Hiragana, CaseMapping::Lower}},
};

// Sources, each followed by a line end, and what each must become.
struct SweepText {
    std::string text;
    std::string expected;
    std::vector<std::size_t> sourceEnds, expectedEnds;

    // Ends the source and the form written so far with a line end each.
    void EndLine() {
        text += '\n';
        expected += '\n';
        sourceEnds.push_back(text.size());
        expectedEnds.push_back(expected.size());
    }
};

// Maps the sweep's text by both engines; the first source whose result
// differs is named. No form may be more than three times its source.
void Check(const MappingRules& rules, const SweepText& sweep) {
    for (std::size_t i = 0; i < sweep.sourceEnds.size(); ++i) {
        std::size_t source = sweep.sourceEnds[i] - (i == 0 ? 0 : sweep.sourceEnds[i - 1]);
        std::size_t form = sweep.expectedEnds[i] - (i == 0 ? 0 : sweep.expectedEnds[i - 1]);
        ASSERT_LE(form - 1, 3 * (source - 1)) << i;
    }
    for (auto map : {MapUtf8, MapUtf8Reference}) {
        std::string out(sweep.text.size() * 3, '\0');
        MappingStep step = map(rules, sweep.text, out.data(), out.size(), true);
        ASSERT_TRUE(step.fits);
        ASSERT_EQ(step.consumed, sweep.text.size());
        out.resize(step.written);
        if (out == sweep.expected)
            continue;
        std::size_t source = 0, at = 0;
        for (std::size_t i = 0; i < sweep.sourceEnds.size(); ++i) {
            std::string expected = sweep.expected.substr(at, sweep.expectedEnds[i] - at);
            if (out.compare(at, expected.size(), expected) != 0) {
                FAIL() << Quoted(sweep.text.substr(source, sweep.sourceEnds[i] - source))
                       << " gives " << Quoted(out.substr(at, out.find('\n', at) + 1 - at))
                       << ", not " << Quoted(expected) << (map == MapUtf8 ? "" : " (reference)");
            }
            source = sweep.sourceEnds[i];
            at = sweep.expectedEnds[i];
        }
        FAIL() << "the result runs on past the expected end";
    }
}

class UnicodeSweep : public testing::TestWithParam<SweepRules> {};

TEST_P(UnicodeSweep, EveryCodePointMapsAsTheDatabaseSays) {
    ASSERT_NO_FATAL_FAILURE(RequireTheTablesVersion());
    const MappingRules& rules = GetParam().rules;
    SweepText sweep;
    for (char32_t u = 0; u <= 0x10FFFF; ++u) {
        if (IsSurrogate(u))
            continue;
        AppendUtf8(sweep.text, u);
        AppendExpected(rules, u, sweep.expected);
        sweep.EndLine();
    }
    Check(rules, sweep);
}

// Widening joins a kana and any mark, narrowing a kana and a combining mark;
// every character of the BMP (every
// kana that takes a mark is there) before each of the six marks: ﾞ ゛ ゙ and
// ﾟ ゜ ゚.
class UnicodeJoinSweep : public testing::TestWithParam<SweepRules> {};

TEST_P(UnicodeJoinSweep, EveryCharacterBeforeEachMark) {
    ASSERT_NO_FATAL_FAILURE(RequireTheTablesVersion());
    for (const auto& [kanaAndMark, joined] : TheDatabase().composed)
        ASSERT_LE(kanaAndMark.first, 0xFFFFu);
    for (const auto& [narrow, wide] : TheDatabase().wide)
        ASSERT_LE(narrow, 0xFFFFu);
    const MappingRules& rules = GetParam().rules;
    const std::pair<char32_t, char32_t> marks[] = {{0xFF9E, kVoiced},     {0x309B, kVoiced},
                                                   {0x3099, kVoiced},     {0xFF9F, kSemiVoiced},
                                                   {0x309C, kSemiVoiced}, {0x309A, kSemiVoiced}};
    SweepText sweep;
    for (char32_t u = 0; u <= 0xFFFF; ++u) {
        if (IsSurrogate(u))
            continue;
        for (const auto& [mark, combining] : marks) {
            AppendUtf8(sweep.text, u);
            AppendUtf8(sweep.text, mark);
            AppendExpectedWithMark(rules, u, mark, combining, sweep.expected);
            sweep.EndLine();
        }
    }
    Check(rules, sweep);
}

std::string SweepName(const testing::TestParamInfo<SweepRules>& sweep) {
    return sweep.param.name;
}

INSTANTIATE_TEST_SUITE_P(Rules, UnicodeSweep, testing::ValuesIn(kSweeps), SweepName);
INSTANTIATE_TEST_SUITE_P(Rules, UnicodeJoinSweep,
                         testing::Values(kSweeps[0], kSweeps[1], kSweeps[6], kSweeps[7]),
                         SweepName);

} // namespace
