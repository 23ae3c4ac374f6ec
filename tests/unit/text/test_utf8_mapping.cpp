#include "../case_name.h"
#include "text/text_mapping.h"
#include "vector_walks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

constexpr MappingRules kHalf{WidthMapping::Half, KanaMapping::Keep, CaseMapping::Keep};
constexpr MappingRules kFull{WidthMapping::Full, KanaMapping::Keep, CaseMapping::Keep};
constexpr MappingRules kKatakana{WidthMapping::Keep, KanaMapping::Katakana, CaseMapping::Keep};
constexpr MappingRules kHiragana{WidthMapping::Keep, KanaMapping::Hiragana, CaseMapping::Keep};
constexpr MappingRules kUpper{WidthMapping::Keep, KanaMapping::Keep, CaseMapping::Upper};
constexpr MappingRules kLower{WidthMapping::Keep, KanaMapping::Keep, CaseMapping::Lower};

std::string Map(const MappingRules& rules, std::string_view text) {
    std::string out(text.size() * 3, '\0');
    MappingStep step = MapUtf8(rules, text, out.data(), out.size(), true);
    EXPECT_TRUE(step.fits);
    EXPECT_EQ(step.consumed, text.size());
    out.resize(step.written);
    return out;
}

struct Case {
    const char* rule;
    MappingRules rules;
    const char* source;
    const char* expected;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.rule << " " << Quoted(c.source);
}

class Utf8Rule : public testing::TestWithParam<Case> {};

TEST_P(Utf8Rule, MapsByUnicodesPairs) {
    EXPECT_EQ(Map(GetParam().rules, GetParam().source), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Width, Utf8Rule,
    testing::Values(Case{"full", kFull, "\\¥¢~ a", "＼￥￠～　ａ"},
                    Case{"half", kHalf, "＼￥￠～　ａ", "\\¥¢~ a"},
                    // Half-width kana and a following mark widen to one kana.
                    Case{"full", kFull, "ﾜﾞｳﾞｶﾞﾊﾟｱﾞ", "ヷヴガパア\u3099"},
                    // Any voiced mark joins any kana that takes it: ゛ and the combining one too.
                    Case{"full", kFull, "は゛カ\u3099ｶ\u309Cﾊ\u309A", "ばガカ\u309Cパ"},
                    Case{"half", kHalf, "ヷガヴパア゛イ\u3099", "ﾜﾞｶﾞｳﾞﾊﾟｱﾞｲﾞ"},
                    // No half-width form, whole or as a plain kana and mark: it stays.
                    Case{"half", kHalf, "がヾヸ“", "がヾヸ“"},
                    // A kana and a combining mark narrow as the kana they make; a
                    // spacing mark is a character of its own.
                    Case{"half", kHalf, "か\u3099ヱ\u3099カ\u3099ゝ\u3099ア\u3099か゛",
                         "がヹｶﾞゞｱﾞかﾞ"},
                    Case{"half katakana",
                         {WidthMapping::Half, KanaMapping::Katakana, CaseMapping::Keep},
                         "か\u3099は\u309A",
                         "ｶﾞﾊﾟ"},
                    // Half-width hangul, signs and arrows as the database pairs them.
                    Case{"full", kFull, "ﾡￚ￩￭", "ㄱㅡ←■"}, Case{"half", kHalf, "ㄱㅡ←■", "ﾡￚ￩￭"}));

INSTANTIATE_TEST_SUITE_P(Kana, Utf8Rule,
                         testing::Values(Case{"katakana", kKatakana, "ゔゕゖゝゞあ\U0001B132",
                                              "ヴヵヶヽヾア\U0001B155"},
                                         Case{"hiragana", kHiragana, "ヴヵヶヽヾアヷｱ\U0001B155",
                                              "ゔゕゖゝゞあヷｱ\U0001B132"}));

INSTANTIATE_TEST_SUITE_P(
    LetterCase, Utf8Rule,
    testing::Values(Case{"upper", kUpper, "aéσςǆßａⅰ\U00010428", "AÉΣΣǄßＡⅠ\U00010400"},
                    Case{"lower", kLower, "AÉΣǄＡⅠ\U00010400\u212A", "aéσǆａⅰ\U00010428k"}));

// Widening first, then the kana rule, then narrowing; the case rule last.
INSTANTIATE_TEST_SUITE_P(
    Order, Utf8Rule,
    testing::Values(Case{"full hiragana upper",
                         {WidthMapping::Full, KanaMapping::Hiragana, CaseMapping::Upper},
                         "ｶﾞa ｳﾞ",
                         "がＡ　ゔ"},
                    Case{"half katakana upper",
                         {WidthMapping::Half, KanaMapping::Katakana, CaseMapping::Upper},
                         "ゔがａé",
                         "ｳﾞｶﾞAÉ"},
                    Case{"half hiragana lower",
                         {WidthMapping::Half, KanaMapping::Hiragana, CaseMapping::Lower},
                         "ガＡ",
                         "がa"}));

// Bytes that are no well-formed UTF-8 are copied one by one, and the byte
// after them starts a character of its own.
INSTANTIATE_TEST_SUITE_P(BrokenBytes, Utf8Rule,
                         testing::Values(Case{"full", kFull,
                                              "\xFF"
                                              "a\xC0\x80"
                                              "a\xED\xA0\x80"
                                              "a",
                                              "\xFF"
                                              "ａ\xC0\x80"
                                              "ａ\xED\xA0\x80"
                                              "ａ"},
                                         Case{"full", kFull,
                                              "\xF4\x90\x80\x80"
                                              "a\xE3\x81"
                                              "a\xE3\x81",
                                              "\xF4\x90\x80\x80"
                                              "ａ\xE3\x81"
                                              "ａ\xE3\x81"},
                                         Case{"upper", kUpper,
                                              "\xC3"
                                              "a\x80\xF0\x9F\x98"
                                              "a",
                                              "\xC3"
                                              "A\x80\xF0\x9F\x98"
                                              "A"}));

// All 27 choices of rules.
std::vector<MappingRules> AllRules() {
    std::vector<MappingRules> all;
    for (int width = 0; width < 3; ++width) {
        for (int kana = 0; kana < 3; ++kana) {
            for (int letterCase = 0; letterCase < 3; ++letterCase)
                all.push_back({static_cast<WidthMapping>(width), static_cast<KanaMapping>(kana),
                               static_cast<CaseMapping>(letterCase)});
        }
    }
    return all;
}

// Text of every kind the engine treats apart: ASCII runs short and long,
// kana of both widths with marks of every kind, other scripts, characters of
// four bytes, and broken bytes.
std::string RandomText(std::mt19937& random, std::size_t size) {
    static const char* const kPieces[] = {"a",
                                          "Z",
                                          " ",
                                          "\n",
                                          "ｶ",
                                          "ﾞ",
                                          "ﾟ",
                                          "ﾊ",
                                          "ｳ",
                                          "ﾜ",
                                          "か",
                                          "ガ",
                                          "ヷ",
                                          "゛",
                                          "゜",
                                          "\u3099",
                                          "\u309A",
                                          "ヽ",
                                          "ゝ",
                                          "ゔ",
                                          "ａ",
                                          "Ｚ",
                                          "＼",
                                          "￥",
                                          "é",
                                          "Σ",
                                          "ς",
                                          "Ж",
                                          "漢",
                                          "😀",
                                          "\xF0\x90\x90\xA8",
                                          "\xFF",
                                          "\xE3\x81",
                                          "\xC0\x80",
                                          "\xED\xA0\x80",
                                          "\x80",
                                          "\xE4\xB8",
                                          "\xE4\x41",
                                          "、",
                                          "→",
                                          "○",
                                          "ア",
                                          "1285,"};
    // Kanji and signs that no rule changes, for the runs copied whole.
    static const char* const kKept[] = {"漢", "字", "東", "京", "都", "語", "\U00020B9F", "〒"};
    std::string text;
    while (text.size() < size) {
        if (random() % 5 == 0) {
            for (std::size_t n = random() % 24; n > 0; --n)
                text += kKept[random() % std::size(kKept)];
        } else if (random() % 4 == 0) {
            // ASCII runs of every length, with both cases and the bytes either side of them.
            static constexpr std::string_view kAscii =
                "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ@[`{ 0\x7F";
            for (std::size_t n = random() % 40; n > 0; --n)
                text += kAscii[random() % kAscii.size()];
        } else
            text += kPieces[random() % std::size(kPieces)];
    }
    return text;
}

// Text of what rules of one length map in whole windows at a time: ASCII,
// kana and full-width forms that change, their neighbours that stay, and
// the broken or cut-off sequences that look like them, each character
// landing at every place in a window somewhere.
std::string PageText(std::mt19937& random, std::size_t size) {
    static const char* const kPieces[] = {"a",
                                          "Z",
                                          " ",
                                          "\n",
                                          "か",
                                          "ゝ",
                                          "ゔ",
                                          "ぁ",
                                          "ア",
                                          "ヽ",
                                          "ヴ",
                                          "ヷ",
                                          "ａ",
                                          "Ｚ",
                                          "ｶ",
                                          "ﾞ",
                                          "、",
                                          "〒",
                                          "ㅁ",
                                          "﹁",
                                          "漢",
                                          "\xE3\x81",
                                          "\xE3\x81"
                                          "A",
                                          "\xEF\xBD"};
    std::string text;
    while (text.size() < size)
        text += kPieces[random() % std::size(kPieces)];
    return text;
}

// Text of what widening and narrowing map in whole windows: ASCII, kana of
// both widths with every mark that may join them, full-width forms and
// signs, and kanji that stay; now and then a character or broken sequence
// that a window stops at, which goes one character at a time.
std::string FormText(std::mt19937& random, std::size_t size) {
    static const char* const kPieces[] = {"a",  "Z",      " ",  "~",  "\\", "\n", "か", "は", "う",
                                          "ゝ", "ゔ",     "ア", "ウ", "ワ", "ヽ", "ヴ", "ヷ", "ー",
                                          "ｶ",  "ﾊ",      "ｳ",  "ﾜ",  "ｦ",  "ｧ",  "ﾞ",  "ﾟ",  "゛",
                                          "゜", "ａ",     "Ｚ", "！", "＼", "、", "。", "「", "」",
                                          "・", "\u3000", "〒", "漢", "字", "“",  "…"};
    static const char* const kRare[] = {"\u3099", "\u309A", "é",        "→",    "ㄱ",          "￥",
                                        "😀",      "\xFF",   "\xE3\x81", "\x80", "\xED\xA0\x80"};
    std::string text;
    while (text.size() < size) {
        text += random() % 64 == 0 ? kRare[random() % std::size(kRare)]
                                   : kPieces[random() % std::size(kPieces)];
    }
    return text;
}

// Maps by the fast path and the reference into guarded destinations: the
// same step, the same bytes, and nothing written after them.
void ExpectSameAsReference(const MappingRules& rules, std::string_view text, std::size_t capacity,
                           bool final) {
    constexpr char kGuard = '\xCC';
    std::string fast(capacity + 16, kGuard), reference(capacity + 16, kGuard);
    MappingStep got = MapUtf8(rules, text, fast.data(), capacity, final);
    MappingStep expected = MapUtf8Reference(rules, text, reference.data(), capacity, final);
    ASSERT_EQ(got.consumed, expected.consumed);
    ASSERT_EQ(got.written, expected.written);
    ASSERT_EQ(got.fits, expected.fits);
    ASSERT_EQ(fast, reference);
    ASSERT_EQ(fast.find_first_not_of(kGuard, got.written), std::string::npos);
}

// At each level of the vector walks.
class Utf8FastPath : public testing::TestWithParam<VectorWalks> {
protected:
    void SetUp() override { AllowVectorWalks(GetParam()); }
    void TearDown() override { AllowVectorWalks(VectorWalks::All); }
};

// The fast path and the one-character reference agree on every choice of
// rules: at every capacity near the result's size, whole or as a piece, and
// with room to spare (as velnor-convert gives) for texts ending anywhere.
TEST_P(Utf8FastPath, EqualsTheReference) {
    std::mt19937 random(11);
    for (auto makeText : {RandomText, PageText, FormText}) {
        for (const MappingRules& rules : AllRules()) {
            std::string text = makeText(random, 3000 + random() % 3000);
            std::size_t whole = Map(rules, text).size();
            for (std::size_t capacity : {whole, whole - 1, whole - 5, whole / 2, whole + 64}) {
                for (bool final : {true, false}) {
                    SCOPED_TRACE(testing::Message()
                                 << "capacity " << capacity << " final " << final);
                    ExpectSameAsReference(rules, text, capacity, final);
                }
            }
            for (std::size_t size = text.size() - 48; size < text.size(); ++size) {
                SCOPED_TRACE(testing::Message() << "size " << size);
                ExpectSameAsReference(rules, std::string_view(text).substr(0, size), 3 * size + 8,
                                      true);
            }
        }
    }
}

// A block never ends inside a character, so that it ends where the
// reference would stop: here the capacity ends inside a four-byte character
// that stays, after a run of bytes that stay, copied eight at a time (mapped
// over and over, as a block looks for runs at least every 16th time), and
// after a 32-byte window that it follows.
TEST_P(Utf8FastPath, StopsWhereTheReferenceDoes) {
    const MappingRules lower{WidthMapping::Keep, KanaMapping::Keep, CaseMapping::Lower};
    const struct {
        std::string text;
        std::size_t capacity;
    } cases[] = {
        {std::string("\0\0\xC2\0\0\0\0\0\0\0\0 \0\x13_\n"
                     "\xF2\xBA\xF2\x89\xBA\xBA\0\0\xBA\xF2\xBA\x89\xBA\x89\xBA\xBA\0\0",
                     34),
         28},
        {std::string(31, 'a') + "\xF2\xBA\x89\xBA" + std::string(6, 'a'), 34},
    };
    for (const auto& c : cases) {
        for (int time = 0; time < 16; ++time)
            ExpectSameAsReference(lower, c.text, c.capacity, true);
    }
}

INSTANTIATE_TEST_SUITE_P(Walks, Utf8FastPath, EveryVectorWalk(), VectorWalksName);

// Cut anywhere, the pieces map as the whole: a kana waits for the mark that
// may follow it, and a character cut off waits for its other bytes.
TEST(Utf8Mapping, InPiecesEqualsWhole) {
    const std::string text = "aｶﾞは゛カ\u3099ﾊﾟ\xE3\x81ガヾＡ漢\xFF ｳﾞ😀ﾜﾞｶ";
    for (const MappingRules& rules : AllRules()) {
        std::string whole = Map(rules, text);
        for (std::size_t cut = 0; cut <= text.size(); ++cut) {
            std::string out(text.size() * 3, '\0');
            MappingStep first = MapUtf8(rules, text.substr(0, cut), out.data(), out.size(), false);
            ASSERT_LE(cut - first.consumed, 5u) << "holds back more than a kana and part of a mark";
            MappingStep rest =
                MapUtf8(rules, text.substr(first.consumed), out.data() + first.written,
                        out.size() - first.written, true);
            ASSERT_EQ(out.substr(0, first.written + rest.written), whole) << cut;
        }
    }
}

} // namespace
