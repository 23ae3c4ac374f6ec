#pragma once

#include <cstdint>

// The CP932 code page as glibc's iconv defines it, generated into
// cp932_tables.cpp by tools/gen_cp932_tables.py. Code points are BMP only:
// CP932 has nothing beyond it.
namespace cp932 {

// Marks "no character" in every table below.
inline constexpr std::uint16_t kNone = 0xFFFF;

inline constexpr int kLeadCount = 60;
inline constexpr int kFirstTrail = 0x40;
inline constexpr int kLastTrail = 0xFC;
inline constexpr int kEncodePageCount = 107;

// 0 for a byte that is no lead byte, else its lead slot (1-based). The lead
// bytes are 0x81-0x9F and 0xE0-0xFC, rows with characters or not.
extern const std::uint8_t kLeadSlot[256];
// The code point of each byte on its own, kNone for a lead or unused byte.
extern const std::uint16_t kSingleToUnicode[256];
// The code point of lead slot s (0-based) with second byte t at [s * 256 + t].
extern const std::uint16_t kDoubleToUnicode[kLeadCount * 256];
// The code iconv gives a code point u: kEncodePages[kEncodePageIndex[u >> 8] *
// 256 + (u & 0xFF)] is a byte (< 0x100), a two-byte code (lead << 8 | trail)
// or kNone. Some of these are one-way (U+00A5 gives 0x5C, which decodes as
// U+005C).
extern const std::uint8_t kEncodePageIndex[256];
extern const std::uint16_t kEncodePages[kEncodePageCount * 256];

// True for a byte that can follow a lead byte: 0x40-0xFC but 0x7F. A lead
// byte and such a byte are one character, one the code page assigns or not.
constexpr bool IsTrailByte(unsigned char byte) {
    return byte >= kFirstTrail && byte <= kLastTrail && byte != 0x7F;
}

inline std::uint16_t UnicodeToCode(std::uint32_t u) {
    if (u > 0xFFFF)
        return kNone;
    return kEncodePages[kEncodePageIndex[u >> 8] * 256 + (u & 0xFF)];
}

// The code point of a one-byte (< 0x100) or two-byte code, or kNone.
inline std::uint16_t CodeToUnicode(std::uint16_t code) {
    if (code < 0x100)
        return kSingleToUnicode[code];
    int slot = kLeadSlot[code >> 8];
    return slot == 0 ? kNone : kDoubleToUnicode[(slot - 1) * 256 + (code & 0xFF)];
}

// The code of u if it decodes back to u, else kNone: the characters that are
// truly in the code page.
inline std::uint16_t RoundTripCode(std::uint32_t u) {
    std::uint16_t code = UnicodeToCode(u);
    return code != kNone && CodeToUnicode(code) == u ? code : kNone;
}

} // namespace cp932
