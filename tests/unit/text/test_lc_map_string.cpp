#include "../case_name.h"
#include "text/code_page.h"
#include "text/lc_map_string.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr DWORD kStart = LCMAP_HALFWIDTH | LCMAP_KATAKANA;
constexpr char kGuardByte = '\xCC';
constexpr std::size_t kGuardSize = 64;

// A destination of `capacity` bytes followed by a guard, all filled with one
// byte, so that any write past the result or past the capacity shows.
struct GuardedDestination {
    explicit GuardedDestination(int capacity)
        : bytes(static_cast<std::size_t>(capacity) + kGuardSize, kGuardByte) {}

    // True when nothing from `from` to the end of the guard was written.
    bool UntouchedFrom(std::size_t from) const {
        for (std::size_t i = from; i < bytes.size(); ++i) {
            if (bytes[i] != kGuardByte)
                return false;
        }
        return true;
    }

    std::vector<char> bytes;
};

// Maps CP932 bytes with capacity 2048; "<failed>" when the service returns 0.
std::string MapBytes(DWORD flags, const std::string& source) {
    GuardedDestination dest(2048);
    int n = LCMapStringA(GetUserDefaultLCID(), flags, source.data(),
                         static_cast<int>(source.size()), dest.bytes.data(), 2048);
    EXPECT_TRUE(dest.UntouchedFrom(static_cast<std::size_t>(n)));
    return n == 0 ? "<failed>" : std::string(dest.bytes.data(), static_cast<std::size_t>(n));
}

// The same on text written as UTF-8 for legibility.
std::string Map(DWORD flags, const std::string& utf8) {
    std::string mapped = MapBytes(flags, AnsiFromUtf8(utf8));
    return mapped == "<failed>" ? mapped : Utf8FromAnsi(mapped);
}

struct Case {
    DWORD flags;
    const char* source;
    const char* expected;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << "flags 0x" << std::hex << c.flags << " " << Quoted(c.source);
}

class MappingRule : public testing::TestWithParam<Case> {};

TEST_P(MappingRule, MapsAsTheJapaneseLocale) {
    EXPECT_EQ(Map(GetParam().flags, GetParam().source), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    StartFlags, MappingRule,
    testing::Values(Case{kStart, "がぎぐぱ", "ｶﾞｷﾞｸﾞﾊﾟ"}, Case{kStart, "あいうをん", "ｱｲｳｦﾝ"},
                    Case{kStart, "ぁぃぅぇぉゃゅょっ", "ｧｨｩｪｫｬｭｮｯ"},
                    Case{kStart, "ガパヴ", "ｶﾞﾊﾟｳﾞ"}, Case{kStart, "ヾゞ", "ヽﾞヽﾞ"},
                    Case{kStart, "ＡＢＣａｂｃ０９", "ABCabc09"}, Case{kStart, "　", " "},
                    Case{kStart, "。「」、・ー゛゜", "｡｢｣､･ｰﾞﾟ"},
                    Case{kStart, "！＃＄％＆（）＊＋，－．／：；＜＝＞？＠［］＾＿｀｛｜｝～",
                         "!#$%&()*+,-./:;<=>?@[]^_`{|}~"},
                    Case{kStart, "＇＂‘’“”", "'\"''\"\""}, Case{kStart, "￥", "\\"},
                    Case{kStart, "＼", "＼"}, Case{kStart, "ｶﾞﾊﾟｱ", "ｶﾞﾊﾟｱ"},
                    // No half-width form in the code page: kept as they are.
                    Case{kStart, "ヮヵヶヰヱゎ○", "ヮヵヶヰヱヮ○"},
                    Case{kStart, "漢字ΑБⅠ", "漢字ΑБⅠ"}));

INSTANTIATE_TEST_SUITE_P(
    Widening, MappingRule,
    testing::Values(
        Case{LCMAP_FULLWIDTH, "Az09!~ ", "Ａｚ０９！～　"}, Case{LCMAP_FULLWIDTH, "'\"", "＇＂"},
        // 0x5C is the yen sign and has no wider form of its own.
        Case{LCMAP_FULLWIDTH, "\\", "\\"}, Case{LCMAP_FULLWIDTH, "｡｢｣､･ｰﾞﾟ", "。「」、・ー゛゜"},
        Case{LCMAP_FULLWIDTH, "ｱｶｻﾀﾅﾊﾏﾔﾗﾜｦﾝｧｯ", "アカサタナハマヤラワヲンァッ"},
        Case{LCMAP_FULLWIDTH, "ｶﾞｷﾞﾀﾞﾊﾞﾊﾟﾎﾟｳﾞ", "ガギダバパポヴ"},
        // Joined only where the code page has the joined kana.
        Case{LCMAP_FULLWIDTH, "ﾜﾞｦﾞｶﾟｱﾞ", "ワ゛ヲ゛カ゜ア゛"}, Case{LCMAP_FULLWIDTH, "ﾞｶ", "゛カ"},
        Case{LCMAP_FULLWIDTH, "ｶﾞﾞ", "ガ゛"}, Case{LCMAP_FULLWIDTH, "ｶ ﾞ", "カ　゛"},
        Case{LCMAP_FULLWIDTH, "は゛ハ゜ヽ゛ゝ゛ウ゛", "ばパヾゞヴ"},
        Case{LCMAP_FULLWIDTH, "カﾞｶ゛", "ガガ"},
        Case{LCMAP_FULLWIDTH, "う゛か゜ガ゛", "う゛か゜ガ゛"},
        Case{LCMAP_FULLWIDTH, "ＡＢ漢あ", "ＡＢ漢あ"}));

INSTANTIATE_TEST_SUITE_P(
    Kana, MappingRule,
    testing::Values(Case{LCMAP_KATAKANA, "ひらがなゝゞぁ", "ヒラガナヽヾァ"},
                    Case{LCMAP_HIRAGANA, "カタカナヽヾァヮ", "かたかなゝゞぁゎ"},
                    // ゔ, ゕ and ゖ are not in the code page.
                    Case{LCMAP_HIRAGANA, "ヴヵヶ", "ヴヵヶ"},
                    // Half-width katakana belong to the width flags alone.
                    Case{LCMAP_KATAKANA, "ｶﾞあ", "ｶﾞア"}, Case{LCMAP_HIRAGANA, "ｶﾞア", "ｶﾞあ"},
                    Case{LCMAP_FULLWIDTH | LCMAP_HIRAGANA, "ｶﾞｱﾊﾟﾜﾞ", "があぱわ゛"},
                    Case{LCMAP_FULLWIDTH | LCMAP_HIRAGANA, "ｳﾞヾ", "ヴゞ"},
                    Case{LCMAP_FULLWIDTH | LCMAP_KATAKANA, "は゛ば", "ババ"},
                    Case{LCMAP_HALFWIDTH | LCMAP_HIRAGANA, "ガア", "があ"},
                    Case{LCMAP_HALFWIDTH | LCMAP_HIRAGANA, "ヴ", "ｳﾞ"},
                    Case{LCMAP_HALFWIDTH, "がゞ", "がゞ"}));

INSTANTIATE_TEST_SUITE_P(LetterCase, MappingRule,
                         testing::Values(Case{LCMAP_LOWERCASE, "ABCxyz@[", "abcxyz@["},
                                         Case{LCMAP_UPPERCASE, "abcXYZ`{", "ABCXYZ`{"},
                                         Case{LCMAP_LOWERCASE, "ＡＺΑΩАЯЁⅠⅩ", "ａｚαωаяёⅰⅹ"},
                                         Case{LCMAP_UPPERCASE, "ａｚαωаяёⅰⅹ", "ＡＺΑΩАЯЁⅠⅩ"},
                                         Case{LCMAP_UPPERCASE, "あア漢ｱ", "あア漢ｱ"},
                                         Case{LCMAP_FULLWIDTH | LCMAP_UPPERCASE, "ab", "ＡＢ"},
                                         Case{LCMAP_HALFWIDTH | LCMAP_LOWERCASE, "ＡＢ", "ab"},
                                         Case{LCMAP_FULLWIDTH | LCMAP_HIRAGANA | LCMAP_UPPERCASE,
                                              "ｶﾞa", "がＡ"}));

INSTANTIATE_TEST_SUITE_P(NoFlag, MappingRule, testing::Values(Case{0, "がｶﾞＡa ", "がｶﾞＡa "}));

struct ByteCase {
    DWORD flags;
    std::string source;
    std::string expected;
};

void PrintTo(const ByteCase& c, std::ostream* os) {
    *os << "flags 0x" << std::hex << c.flags << " " << HexBytes(c.source);
}

class MappingBytes : public testing::TestWithParam<ByteCase> {};

TEST_P(MappingBytes, KeepsCodesAndBrokenBytes) {
    EXPECT_EQ(MapBytes(GetParam().flags, GetParam().source), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    DuplicateCodes, MappingBytes,
    testing::Values(
        // ⅰ (IBM and NEC-selected IBM codes) and ＂ (NEC-selected IBM) untouched, byte for byte.
        ByteCase{kStart, "\xFA\x40\xEE\xEF", "\xFA\x40\xEE\xEF"},
        ByteCase{LCMAP_FULLWIDTH, "\xEE\xFC", "\xEE\xFC"},
        // Changed characters take the code page's own code.
        ByteCase{LCMAP_UPPERCASE, "\xFA\x40\xEE\xEF", "\x87\x54\x87\x54"},
        ByteCase{LCMAP_HALFWIDTH, "\xEE\xFC\xFA\x56", "\"'"},
        // The user-defined area.
        ByteCase{LCMAP_FULLWIDTH | LCMAP_UPPERCASE, "\xF0\x40", "\xF0\x40"}));

// A lead byte before a byte that cannot follow it, or at the end, reads as
// "・" and maps as one; the next byte is a character of its own. A lead byte
// and a byte that can follow it are one character, assigned or not.
INSTANTIATE_TEST_SUITE_P(
    BrokenBytes, MappingBytes,
    testing::Values(
        // At the end of the source.
        ByteCase{kStart, std::string("\x82\xAA\x82", 3), "\xB6\xDE\xA5"},
        ByteCase{LCMAP_FULLWIDTH, "\x82", "\x81\x45"}, ByteCase{LCMAP_KATAKANA, "\x82", "\x81\x45"},
        // Before a byte that cannot follow it: 81 20 widened is "・　", never "＝@".
        ByteCase{LCMAP_FULLWIDTH, "\x81 ", "\x81\x45\x81\x40"}, ByteCase{kStart, "\x81 ", "\xA5 "},
        ByteCase{LCMAP_FULLWIDTH, "\x82 a", "\x81\x45\x81\x40\x82\x81"},
        ByteCase{LCMAP_FULLWIDTH,
                 "\x82\x7F"
                 "a",
                 "\x81\x45\x7F\x82\x81"},
        // A pair without a character is copied whole by every rule: 81 AD never
        // becomes "・" and a half-width "ｭ" that widens to "ュ".
        ByteCase{kStart, "\x81\xAD", "\x81\xAD"},
        ByteCase{LCMAP_FULLWIDTH, "\x81\xAD\xAD", "\x81\xAD\x83\x85"},
        ByteCase{LCMAP_FULLWIDTH,
                 "\x82\x40"
                 "a",
                 "\x82\x40\x82\x81"},
        ByteCase{LCMAP_LOWERCASE, "\x85\x41\xEB\x5A\xEF\xFC", "\x85\x41\xEB\x5A\xEF\xFC"},
        ByteCase{LCMAP_FULLWIDTH, "\x82\xB6\xDE", "\x82\xB6\x81\x4A"},
        // Bytes that are neither characters nor lead bytes are copied.
        ByteCase{kStart, "\x80\xA0\xFD\xFE\xFF", "\x80\xA0\xFD\xFE\xFF"}));

struct CapacityCase {
    DWORD flags;
    std::string source;
    int capacity;
    int expected; // bytes written, or 0
};

void PrintTo(const CapacityCase& c, std::ostream* os) {
    *os << "flags 0x" << std::hex << c.flags << std::dec << " ";
    if (c.source.size() <= 8)
        *os << HexBytes(c.source);
    else
        *os << c.source.size() << " bytes";
    *os << " into " << c.capacity;
}

class Capacity : public testing::TestWithParam<CapacityCase> {};

TEST_P(Capacity, FitsExactlyAndNeverWritesPastIt) {
    const CapacityCase& c = GetParam();
    GuardedDestination dest(c.capacity);
    int n = LCMapStringA(GetUserDefaultLCID(), c.flags, c.source.data(),
                         static_cast<int>(c.source.size()), dest.bytes.data(), c.capacity);
    EXPECT_EQ(n, c.expected);
    EXPECT_TRUE(dest.UntouchedFrom(n == 0 ? static_cast<std::size_t>(c.capacity)
                                          : static_cast<std::size_t>(n)));
}

INSTANTIATE_TEST_SUITE_P(
    Edges, Capacity,
    testing::Values(CapacityCase{LCMAP_FULLWIDTH, std::string(1024, 'a'), 2048, 2048},
                    CapacityCase{LCMAP_FULLWIDTH, std::string(1025, 'a'), 2048, 0},
                    CapacityCase{LCMAP_FULLWIDTH, std::string(1024, 'a'), 2047, 0},
                    CapacityCase{LCMAP_FULLWIDTH, std::string(1024, 'a'), 2049, 2048},
                    CapacityCase{kStart, "\x83\x4B", 2, 2}, // ガ splits into ｶﾞ
                    CapacityCase{kStart, "\x83\x4B", 1, 0},
                    CapacityCase{kStart, "\x81\x53", 3, 3}, // ヾ splits into ヽﾞ
                    CapacityCase{kStart, "\x81\x53", 2, 0},
                    CapacityCase{LCMAP_FULLWIDTH, "\xB6\xDE", 2, 2}, // ｶﾞ joins into ガ
                    CapacityCase{LCMAP_FULLWIDTH, "\xB6\xDE", 1, 0},
                    CapacityCase{LCMAP_FULLWIDTH, "\xDC\xDE", 4, 4}, // ﾜﾞ does not join
                    CapacityCase{LCMAP_FULLWIDTH, "\xDC\xDE", 3, 0}, CapacityCase{0, "abc", 3, 3},
                    CapacityCase{0, "abc", 2, 0}));

TEST(LCMapStringA, FailsOnWhatItCannotMap) {
    char dest[16] = {};
    const char* source = "abc";
    EXPECT_EQ(LCMapStringA(0x0411, kStart, source, 0, dest, 16), 0);
    EXPECT_EQ(LCMapStringA(0x0411, kStart, nullptr, 3, dest, 16), 0);
    EXPECT_EQ(LCMapStringA(0x0411, kStart, source, -2, dest, 16), 0);
    EXPECT_EQ(LCMapStringA(0x0411, kStart, source, 3, nullptr, 16), 0);
    EXPECT_EQ(LCMapStringA(0x0411, kStart, source, 3, dest, -1), 0);
    EXPECT_EQ(LCMapStringA(0x0411, LCMAP_HALFWIDTH | LCMAP_FULLWIDTH, source, 3, dest, 16), 0);
    EXPECT_EQ(LCMapStringA(0x0411, LCMAP_HIRAGANA | LCMAP_KATAKANA, source, 3, dest, 16), 0);
    EXPECT_EQ(LCMapStringA(0x0411, LCMAP_LOWERCASE | LCMAP_UPPERCASE, source, 3, dest, 16), 0);
    EXPECT_EQ(LCMapStringA(0x0411, LCMAP_LOWERCASE | 0x00000400, source, 3, dest, 16), 0);
    EXPECT_EQ(std::string(dest, 16), std::string(16, '\0'));
}

TEST(LCMapStringA, RefusesOverlappingBuffers) {
    char text[8] = "abcdef";
    EXPECT_EQ(LCMapStringA(0x0411, LCMAP_UPPERCASE, text, 3, text + 2, 4), 0);
    EXPECT_EQ(LCMapStringA(0x0411, LCMAP_UPPERCASE, text, 3, text + 3, 4), 3);
    EXPECT_EQ(std::string(text), "abcABC");
}

TEST(LCMapStringA, SizeQueryAndZeroEndedSource) {
    EXPECT_EQ(LCMapStringA(0x0411, LCMAP_FULLWIDTH, "ab\xB6\xDE", 4, nullptr, 0), 6);
    char dest[8] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
    EXPECT_EQ(LCMapStringA(0x0411, LCMAP_UPPERCASE, "ab", -1, dest, 8), 3);
    EXPECT_EQ(std::string(dest, 4), std::string("AB\0x", 4));
}

TEST(LCMapStringA, SameRulesWhateverTheLocaleId) {
    EXPECT_EQ(GetUserDefaultLCID(), 0x0411u);
    char dest[4] = {};
    EXPECT_EQ(LCMapStringA(0x0409, LCMAP_FULLWIDTH, "\xB6\xDE", 2, dest, 4), 2);
    EXPECT_EQ(std::string(dest, 2), "\x83\x4B");
}

} // namespace
