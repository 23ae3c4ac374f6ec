#include "text/code_page.h"
#include "text/text_mapping.h"
#include "vector_walks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

std::string HexOf(std::string_view bytes) {
    std::string hex;
    for (unsigned char byte : bytes)
        hex += "0123456789ABCDEF"[byte >> 4], hex += "0123456789ABCDEF"[byte & 0xF];
    return hex;
}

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
    {WidthMapping::Keep, KanaMapping::Katakana, CaseMapping::Upper},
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

// Random CP932 text made of what meets the fast path's edges: ASCII runs of
// every length around an 8-byte word, lead bytes right after them, lone lead
// bytes before ASCII, kana before marks of both widths, bytes that start no
// character.
std::string RandomCp932(std::mt19937& random, std::size_t size) {
    static const std::vector<std::string> kPieces = [] {
        std::vector<std::string> pieces;
        for (const char* piece : {"漢", "が", "ガ", "カ", "ｶ", "ﾊ", "ﾞ", "ﾟ", "゛", "゜", "ａ",
                                  "Ａ", "ー", "・", "ヾ", "ゝ", "ω", "Ж", "Ⅲ"})
            pieces.push_back(AnsiFromUtf8(piece));
        for (const char* bytes : {"\x82", "\x81", "\xFF", "\x80", "\xA0", "\xFD", "\x81\xAD",
                                  "\x85\x41", "\x88\x0A", "\xEA\xA5"})
            pieces.emplace_back(bytes);
        return pieces;
    }();
    // Kanji that no rule changes (from rows 0x88-0x9F and 0xE0-0xEA), for the
    // runs copied whole.
    static const std::string kKept = AnsiFromUtf8("漢字東京都語亜腕弌熙");
    // Letters and the bytes on either side of them, so that case ranges show.
    const std::string ascii = "@AZ[`az{09 ~\\\t\r\n\x7F\"'";
    std::string text;
    while (text.size() < size) {
        if (random() % 4 == 0) {
            for (std::size_t n = random() % 24; n > 0; --n)
                text += kKept.substr(2 * (random() % (kKept.size() / 2)), 2);
        } else if (random() % 2 == 0) {
            for (std::size_t n = random() % 20; n > 0; --n)
                text += ascii[random() % ascii.size()];
        } else {
            text += kPieces[random() % kPieces.size()];
        }
    }
    text.resize(size);
    return text;
}

// Random CP932 text of what the vector walks map: ASCII letters and the
// bytes beside them, kana and full-width letters whose second bytes are
// ASCII letters, kana that join the marks of either width after them and
// the marks, kana that narrow to three bytes (ヾ ゞ), bytes that keep one
// byte when widened, a pair whose second byte is 0x80 (÷), a lead byte whose
// pairs no page holds (ⅰ), runs of lead bytes, a lead byte without a second
// byte, and bytes on their own that are no character.
std::string WindowCp932(std::mt19937& random, std::size_t size) {
    static const std::vector<std::string> kPieces = [] {
        std::vector<std::string> pieces;
        for (const char* piece :
             {"a",  "Z",  "@",  "[",  "`", "{",  " ",  "\n", "か", "ゝ", "ぁ", "ア", "カ",
              "ガ", "ヾ", "ゞ", "ヽ", "ⅰ", "ー", "ａ", "Ａ", "ω",  "Ω",  "Ж",  "漢", "腕",
              "ｶ",  "ﾞ",  "ﾊ",  "ｳ",  "ﾟ", "゛", "゜", "÷",  "\\", "\r", "\t"})
            pieces.push_back(AnsiFromUtf8(piece));
        for (const char* bytes : {"\x80", "\xA0", "\xFD", "\x9F\x9F", "\xE0\xE0", "\x81\x7F"})
            pieces.emplace_back(bytes);
        return pieces;
    }();
    std::string text;
    while (text.size() < size)
        text += kPieces[random() % kPieces.size()];
    return text;
}

// Both into blocks filled with a canary byte: the same step, the same bytes,
// nothing written after the result.
void ExpectSameAsReference(const MappingRules& rules, std::string_view text, std::size_t capacity,
                           bool final) {
    constexpr char kCanary = '\xA5';
    std::vector<char> fast(capacity + 16, kCanary), reference(capacity + 16, kCanary);
    MappingStep got = MapCp932(rules, text, fast.data(), capacity, final);
    MappingStep expected = MapCp932Reference(rules, text, reference.data(), capacity, final);
    ASSERT_EQ(got.consumed, expected.consumed);
    ASSERT_EQ(got.written, expected.written);
    ASSERT_EQ(got.fits, expected.fits);
    ASSERT_EQ(std::string(fast.data(), got.written), std::string(reference.data(), got.written));
    ASSERT_TRUE(std::all_of(fast.begin() + static_cast<std::ptrdiff_t>(got.written), fast.end(),
                            [](char c) { return c == kCanary; }))
        << "written after the result";
}

// At each level of the vector walks.
class Cp932FastPath : public testing::TestWithParam<VectorWalks> {
protected:
    void SetUp() override { AllowVectorWalks(GetParam()); }
    void TearDown() override { AllowVectorWalks(VectorWalks::All); }
};

TEST_P(Cp932FastPath, MatchesReferenceOnRandomText) {
    std::mt19937 random(7);
    for (auto makeText : {RandomCp932, WindowCp932}) {
        for (int width = 0; width < 3; ++width) {
            for (int kana = 0; kana < 3; ++kana) {
                for (int letterCase = 0; letterCase < 3; ++letterCase) {
                    MappingRules rules{static_cast<WidthMapping>(width),
                                       static_cast<KanaMapping>(kana),
                                       static_cast<CaseMapping>(letterCase)};
                    SCOPED_TRACE(testing::Message() << width << kana << letterCase);
                    for (int round = 0; round < 12; ++round) {
                        // Several blocks, so that blocks map straight into the destination.
                        std::string text = makeText(random, random() % 3000);
                        std::size_t roomy = text.size() * 2 + 64;
                        for (std::size_t capacity : {roomy, random() % roomy}) {
                            for (bool final : {true, false})
                                ExpectSameAsReference(rules, text, capacity, final);
                        }
                    }
                }
            }
        }
    }
}

// Every length of one text, so that the engine's blocks end at every place
// relative to the text's end; with room to spare, as velnor-convert gives it.
TEST_P(Cp932FastPath, MatchesReferenceAtEveryLength) {
    std::mt19937 random(11);
    const std::string text = RandomCp932(random, 1600);
    for (const MappingRules& rules : kAllRules) {
        for (std::size_t size = 0; size <= text.size(); ++size)
            ExpectSameAsReference(rules, std::string_view(text).substr(0, size), 2 * size + 64,
                                  true);
    }
}

INSTANTIATE_TEST_SUITE_P(Walks, Cp932FastPath, EveryVectorWalk(), VectorWalksName);

// Every two bytes: with every rule kept, only a lead byte that no byte can
// follow changes (to "・"); a lead byte and any byte that can follow it, a
// pair with a character or without, come out as they went in.
TEST(TextMapping, EveryPairKeptWholeWhenNoRuleApplies) {
    const MappingRules keep;
    const std::string lone = "\x81\x45";
    for (int first = 0; first < 256; ++first) {
        for (int second = 0; second < 256; ++second) {
            std::string pair{static_cast<char>(first), static_cast<char>(second)};
            std::string expected = pair;
            if (CharLength(pair, 0) == 1) {
                expected = (IsLeadByte(pair[0]) ? lone : pair.substr(0, 1)) +
                           (IsLeadByte(pair[1]) ? lone : pair.substr(1));
            }
            ASSERT_EQ(Whole(MapCp932, keep, pair), expected) << std::hex << first << ' ' << second;
        }
    }
}

// A pair without a character stays whole, and the byte after it stays a
// character of its own, whatever the rules.
TEST(TextMapping, UnassignedPairsAreCopiedByEveryRule) {
    for (std::size_t choice = 0; choice < kRuleChoices; ++choice) {
        const MappingRules rules = RulesOfChoice(choice);
        for (const char* pair : {"\x81\xAD", "\x85\x41", "\xEB\xDE", "\xEF\xFC", "\x82\x40"}) {
            std::string text = std::string(pair) + "\xE0\x40"; // 漾, which no rule changes
            ASSERT_EQ(Whole(MapCp932, rules, text), text) << choice << ' ' << HexOf(pair);
            ASSERT_EQ(Whole(MapCp932Reference, rules, text), text) << choice;
        }
    }
}

TEST(TextMapping, SizeMatchesWhatIsWritten) {
    std::string text = AnsiFromUtf8(kSample);
    for (const MappingRules& rules : kAllRules)
        EXPECT_EQ(MappedCp932Size(rules, text), Whole(MapCp932, rules, text).size());
}

} // namespace
