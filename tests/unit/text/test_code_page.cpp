/*
 * Checks the CP932 functions against glibc's iconv, used as an independent reference. Two sweeps
 * cover every single byte, every byte pair and every BMP code point. The targeted cases pin down
 * three behaviours: decoding turns unreadable bytes into kReplacement and carries on; encoding
 * writes "?" for each broken byte or unencodable character; and a byte limit cuts the output
 * exactly.
 */
#include "../case_name.h"
#include "iconv_converter.h"
#include "text/code_page.h"
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// The UTF-8 form of U+FFFD, which Utf8FromAnsi emits where it cannot read a character.
const std::string kReplacement = "\xEF\xBF\xBD";

std::string Utf8Of(char32_t u) {
    // utf8::Encode returns the number of bytes it wrote, and four is the longest UTF-8 sequence.
    char buffer[4];
    return std::string(buffer, static_cast<std::size_t>(utf8::Encode(u, buffer)));
}

// The lead and trail ranges are written out here, apart from the code under test, so IsLeadByte
// and CharLength are checked against something other than themselves.
bool InLeadRanges(int byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

bool InTrailRange(int byte) {
    return byte >= 0x40 && byte <= 0xFC && byte != 0x7F;
}

// A lead byte and a byte that can follow it are one character, decoded as
// iconv decodes it or as one U+FFFD where iconv knows no character there.
TEST(CodePage, EveryByteAndEveryPairDecodesAndEncodesAsIconv) {
    Iconv decode("UTF-8", "CP932");
    Iconv encode("CP932", "UTF-8");
    // iconv refuses a lone lead byte, so a refused single byte is expected to decode to one
    // replacement.
    auto decodeByte = [&](int b) {
        return decode.Convert(std::string(1, static_cast<char>(b))).value_or(kReplacement);
    };
    int characters = 0;
    for (int lead = 0; lead < 256; ++lead) {
        ASSERT_EQ(Utf8FromAnsi(std::string(1, static_cast<char>(lead))), decodeByte(lead)) << lead;
        ASSERT_EQ(IsLeadByte(static_cast<char>(lead)), InLeadRanges(lead)) << std::hex << lead;
        for (int trail = 0; trail < 256; ++trail) {
            std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
            std::optional<std::string> whole = decode.Convert(pair);
            // A pair counts as one assigned character only when iconv decodes it whole but cannot
            // decode its first byte alone. "ab", for example, decodes whole, yet "a" decodes too,
            // so it is two characters.
            const bool assigned = whole && decode.Convert(pair.substr(0, 1)) == std::nullopt;
            const bool oneCharacter = InLeadRanges(lead) && InTrailRange(trail);
            // Every assigned pair must lie inside the reference ranges, or the ranges themselves
            // would be wrong.
            ASSERT_TRUE(!assigned || oneCharacter) << std::hex << lead << ' ' << trail;
            std::string expected;
            if (assigned) {
                expected = *whole;
                ++characters;
            } else if (oneCharacter) {
                expected = kReplacement;
            } else {
                // Two separate characters, each expected to decode as it would on its own.
                expected = decodeByte(lead) + decodeByte(trail);
            }
            ASSERT_EQ(CharLength(pair, 0), oneCharacter ? 2u : 1u)
                << std::hex << lead << ' ' << trail;
            std::string decoded = Utf8FromAnsi(pair);
            ASSERT_EQ(decoded, expected) << std::hex << lead << ' ' << trail;
            // Anything holding a replacement has no way back, so the encoding check is skipped for
            // it.
            if (decoded.find(kReplacement) != std::string::npos)
                continue;
            // What decodes also encodes, to the code iconv chooses (the NEC or
            // IBM code of a character that has two).
            ASSERT_EQ(AnsiFromUtf8(decoded), encode.Convert(decoded).value())
                << std::hex << lead << ' ' << trail;
        }
        // One byte is always one character, even a lead byte at the very end of the text.
        ASSERT_EQ(CharLength(std::string(1, static_cast<char>(lead)), 0), 1u);
    }
    EXPECT_GT(characters, 7000); // the sweep really met the double-byte characters
}

TEST(CodePage, EveryBmpCharacterEncodesAsIconv) {
    Iconv encode("CP932", "UTF-8");
    // Surrogates are skipped because they have no UTF-8 form, and a character iconv refuses is
    // expected to become "?".
    for (char32_t u = 1; u < 0x10000; ++u) {
        if (u >= 0xD800 && u <= 0xDFFF)
            continue;
        std::string utf8 = Utf8Of(u);
        ASSERT_EQ(AnsiFromUtf8(utf8), encode.Convert(utf8).value_or("?"))
            << std::hex << static_cast<unsigned>(u);
    }
}

// A UTF-8 input paired with the CP932 bytes expected from it.
struct BrokenUtf8 {
    const char* utf8;
    const char* ansi;
};

// Lets gtest print the input quoted in failure messages.
void PrintTo(const BrokenUtf8& c, std::ostream* os) {
    *os << Quoted(c.utf8);
}

class AnsiFromBrokenUtf8 : public testing::TestWithParam<BrokenUtf8> {};

TEST_P(AnsiFromBrokenUtf8, EachBrokenByteBecomesAQuestionMark) {
    EXPECT_EQ(AnsiFromUtf8(GetParam().utf8), GetParam().ansi);
}

// Splitting a literal such as "a\xFF" "b" stops the following letter from being read as another
// hex digit of the escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnsiFromBrokenUtf8,
    testing::Values(BrokenUtf8{"a\xFF"
                               "b",
                               "a?b"},
                    BrokenUtf8{"\xE3\x81", "??"},
                    BrokenUtf8{"\xE3\x81"
                               "a",
                               "??a"},
                    BrokenUtf8{"\xC0\x80", "??"}, BrokenUtf8{"\xED\xA0\x80", "???"},
                    BrokenUtf8{"\x80\x80"
                               "\xE3\x81\x82",
                               "??\x82\xA0"},
                    BrokenUtf8{"\xF4\x90\x80\x80", "????"},
                    // Well-formed but not in the code page: one "?" per character.
                    BrokenUtf8{"\xF0\x9F\x98\x80"
                               "\xC3\xA9",
                               "??"}));

TEST(CodePage, EncodingFaultNamesTheFirstThingCp932CannotHold) {
    // The result is empty when everything fits. Otherwise the message names the first fault only:
    // in "\xC3\xA9\xFF" the unencodable character comes before the broken byte, so it is the one
    // reported.
    EXPECT_EQ(Cp932EncodingFault(""), "");
    EXPECT_EQ(Cp932EncodingFault("aあ漢ｱ①\xC2\xA5"), ""); // U+00A5 has a one-way form
    EXPECT_EQ(Cp932EncodingFault("a\xED\xA0\x80"), "not valid UTF-8 (byte 0xED)");
    EXPECT_EQ(Cp932EncodingFault("\xC3\xA9\xFF"), "U+00E9 has no CP932 form");
    EXPECT_EQ(Cp932EncodingFault("\xE3\x81"), "not valid UTF-8 (byte 0xE3)");
}

TEST(CodePage, LimitCutsBytesNotCharacters) {
    // The limit counts output bytes, so a cut can leave the lead byte of a double-byte character
    // without its trail.
    EXPECT_EQ(AnsiFromUtf8("あい", 3), "\x82\xA0\x82");
    EXPECT_EQ(AnsiFromUtf8("あい", 4), "\x82\xA0\x82\xA2");
    EXPECT_EQ(AnsiFromUtf8("abc", 0), "");
    EXPECT_EQ(AnsiFromUtf8("a\xFF"
                           "bc",
                           2),
              "a?");
    // A long input checks that the limit caps the length exactly.
    EXPECT_EQ(AnsiFromUtf8(std::string(100000, 'x'), 1024).size(), 1024u);
}

TEST(CodePage, BrokenCp932BecomesReplacementAndGoesOn) {
    // A lead byte at the end, or before a byte that cannot follow it, becomes one replacement, and
    // the next byte is decoded on its own.
    EXPECT_EQ(Utf8FromAnsi("a\x82"), "a" + kReplacement);
    EXPECT_EQ(Utf8FromAnsi("\x82 x"), kReplacement + " x");
    // A pair without a character is one character all the same.
    EXPECT_EQ(Utf8FromAnsi("\x85"
                           "a\x82\xA0"),
              kReplacement + "あ");
    EXPECT_EQ(Utf8FromAnsi("\x81\xAD\xAD"), kReplacement + "ｭ");
    EXPECT_EQ(Utf8FromAnsi("\x81\x7F"), kReplacement + "\x7F");
    // The std::string length is used rather than a terminating zero, so an embedded NUL passes
    // through.
    EXPECT_EQ(Utf8FromAnsi(std::string("a\0b", 3)), std::string("a\0b", 3));
    // 0x5C and 0x7E decode to ASCII backslash and tilde.
    EXPECT_EQ(Utf8FromAnsi("\x5C\x7E"), "\\~");
}

} // namespace
