// Every character of the code page through the CP932 engine, for all 27
// choices of rules, against what the character rules make of it with glibc's
// iconv as the only judge of the code page: no generated table and none of
// the engine's code is used to work out what to expect.
#include "iconv_converter.h"
#include "text/locale_rules.h"
#include "text/text_mapping.h"
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace locale_rules;

class CodePage {
public:
    // The code point that `bytes` decode to as one character, or 0.
    char32_t Decode(const std::string& bytes) {
        std::optional<std::string> utf8 = FDecode.Convert(bytes);
        if (!utf8 || utf8->empty())
            return 0;
        const auto* p = reinterpret_cast<const unsigned char*>(utf8->data());
        utf8::Decoded d = utf8::Decode(p, p + utf8->size());
        return static_cast<std::size_t>(d.length) == utf8->size() ? d.codePoint : 0;
    }

    // The code of `u`, when it decodes back to `u`; else empty.
    const std::string& Code(char32_t u) {
        auto found = FCodes.find(u);
        if (found != FCodes.end())
            return found->second;
        char buffer[4];
        std::string utf8(buffer, static_cast<std::size_t>(utf8::Encode(u, buffer)));
        std::string code = FEncode.Convert(utf8).value_or("");
        if (!code.empty() && Decode(code) != u)
            code.clear();
        return FCodes[u] = code;
    }

    bool Holds(char32_t u) { return !Code(u).empty(); }

private:
    Iconv FDecode{"UTF-8", "CP932"};
    Iconv FEncode{"CP932", "UTF-8"};
    std::map<char32_t, std::string> FCodes;
};

CodePage& TheCodePage() {
    static CodePage codePage;
    return codePage;
}

// A step's result, or the character as it was when the code page cannot hold it.
char32_t Kept(char32_t mapped, char32_t original) {
    return TheCodePage().Holds(mapped) ? mapped : original;
}

// Widening, then the kana rule, then narrowing (which may split a kana from
// its mark), then the case rule on what results.
std::vector<char32_t> Expected(const MappingRules& rules, char32_t u) {
    if (rules.width == WidthMapping::Full)
        u = Kept(Widen(u), u);
    if (rules.kana == KanaMapping::Katakana)
        u = Kept(ToKatakana(u), u);
    if (rules.kana == KanaMapping::Hiragana)
        u = Kept(ToHiragana(u), u);
    std::vector<char32_t> chars{u};
    if (rules.width == WidthMapping::Half) {
        if (char32_t narrow = Narrow(u); narrow != u && TheCodePage().Holds(narrow)) {
            chars = {narrow};
        } else if (Split split = SplitVoiced(u); split.mark != 0) {
            chars = {Kept(Narrow(split.base), split.base), Kept(Narrow(split.mark), split.mark)};
        }
    }
    for (char32_t& c : chars) {
        if (rules.letterCase == CaseMapping::Lower)
            c = Kept(ToLower(c), c);
        if (rules.letterCase == CaseMapping::Upper)
            c = Kept(ToUpper(c), c);
    }
    return chars;
}

struct Character {
    std::string bytes;
    char32_t u;
};

// Every byte and pair that iconv reads as one character, but the line end
// that separates them in the sweep.
const std::vector<Character>& TheCharacters() {
    static const std::vector<Character> characters = [] {
        std::vector<Character> all;
        CodePage& codePage = TheCodePage();
        for (int first = 0; first < 256; ++first) {
            std::string single(1, static_cast<char>(first));
            if (char32_t u = codePage.Decode(single); u != 0 || first == 0) {
                if (first != '\n')
                    all.push_back({single, u});
                continue;
            }
            for (int second = 0; second < 256; ++second) {
                std::string pair = single + static_cast<char>(second);
                if (char32_t u = codePage.Decode(pair); u != 0)
                    all.push_back({pair, u});
            }
        }
        return all;
    }();
    return characters;
}

class Cp932Sweep : public testing::TestWithParam<std::size_t> {};

TEST_P(Cp932Sweep, EveryCharacterMapsAsTheRulesAndIconvSay) {
    const std::size_t choice = GetParam();
    const MappingRules rules = RulesOfChoice(choice);
    const std::vector<Character>& characters = TheCharacters();
    ASSERT_GT(characters.size(), 9000u); // the sweep really met the double-byte characters
    std::string text;
    std::vector<std::string> expected;
    for (const Character& c : characters) {
        text += c.bytes + '\n';
        std::vector<char32_t> chars = Expected(rules, c.u);
        std::string form;
        if (chars.size() == 1 && chars[0] == c.u) {
            form = c.bytes; // a character no rule changes keeps its own code
        } else {
            for (char32_t mapped : chars)
                form += TheCodePage().Code(mapped);
        }
        expected.push_back(form + '\n');
    }
    for (auto map : {MapCp932, MapCp932Reference}) {
        std::string out(text.size() * 3, '\0');
        MappingStep step = map(rules, text, out.data(), out.size(), true);
        ASSERT_TRUE(step.fits);
        ASSERT_EQ(step.consumed, text.size());
        out.resize(step.written);
        std::size_t at = 0;
        for (std::size_t i = 0; i < characters.size(); ++i) {
            if (out.compare(at, expected[i].size(), expected[i]) != 0) {
                char code[16];
                std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(characters[i].u));
                FAIL() << code << " under rules " << choice << " maps otherwise"
                       << (map == MapCp932 ? "" : " (reference)");
            }
            at += expected[i].size();
        }
        ASSERT_EQ(at, out.size()) << "the result runs on past the expected end";
    }
}

// Named by the rules, as velnor-convert's options name them: width_half_kana_keep_case_upper.
std::string RulesName(const testing::TestParamInfo<std::size_t>& Info) {
    static const char* const Names[3][3] = {
        {"keep", "half", "full"}, {"keep", "katakana", "hiragana"}, {"keep", "lower", "upper"}};
    const MappingRules rules = RulesOfChoice(Info.param);
    return std::string("width_") + Names[0][static_cast<int>(rules.width)] + "_kana_" +
           Names[1][static_cast<int>(rules.kana)] + "_case_" +
           Names[2][static_cast<int>(rules.letterCase)];
}

INSTANTIATE_TEST_SUITE_P(AllRules, Cp932Sweep, testing::Range<std::size_t>(0, kRuleChoices),
                         RulesName);

} // namespace
