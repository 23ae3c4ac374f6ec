#include "text/code_page.h"
#include "text/text_mapping.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Mapper = MappingStep (*)(const MappingRules&, std::string_view, char*, std::size_t, bool);

std::string Whole(Mapper map, const MappingRules& rules, std::string_view text) {
    std::vector<char> out(text.size() * 3 + 1);
    MappingStep step = map(rules, text, out.data(), out.size(), true);
    EXPECT_TRUE(step.fits);
    EXPECT_EQ(step.consumed, text.size());
    return std::string(out.data(), step.written);
}

// Maps `text` as two pieces cut at `cut`, carrying over what the first leaves.
std::string InTwoPieces(Mapper map, const MappingRules& rules, std::string_view text,
                        std::size_t cut) {
    std::vector<char> out(text.size() * 3 + 1);
    MappingStep first = map(rules, text.substr(0, cut), out.data(), out.size(), false);
    EXPECT_LE(cut - first.consumed, 5u) << "holds back more than a kana and part of a mark";
    MappingStep rest = map(rules, text.substr(first.consumed), out.data() + first.written,
                           out.size() - first.written, true);
    return std::string(out.data(), first.written + rest.written);
}

const MappingRules kAllRules[] = {
    {WidthMapping::Half, KanaMapping::Katakana, CaseMapping::Keep},
    {WidthMapping::Full, KanaMapping::Hiragana, CaseMapping::Upper},
    {WidthMapping::Full, KanaMapping::Keep, CaseMapping::Lower},
    {WidthMapping::Keep, KanaMapping::Keep, CaseMapping::Keep},
};

// Kana before marks of both widths, broken bytes, and characters of every width.
const std::string kSample = "ｶﾞは゛ﾊﾟ\xE3\x81ガヾaＡ漢\xFF ｳﾞ\xF0\x9F\x98\x80ﾜﾞｶ";

TEST(TextMapping, Cp932InPiecesEqualsWhole) {
    std::string text = AnsiFromUtf8(kSample) + "\x82";
    for (const MappingRules& rules : kAllRules) {
        std::string whole = Whole(MapCp932, rules, text);
        for (std::size_t cut = 0; cut <= text.size(); ++cut)
            ASSERT_EQ(InTwoPieces(MapCp932, rules, text, cut), whole) << cut;
    }
}

TEST(TextMapping, SizeMatchesWhatIsWritten) {
    std::string text = AnsiFromUtf8(kSample);
    for (const MappingRules& rules : kAllRules)
        EXPECT_EQ(MappedCp932Size(rules, text), Whole(MapCp932, rules, text).size());
}

} // namespace
