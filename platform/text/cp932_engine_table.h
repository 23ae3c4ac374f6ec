#pragma once

#include "text/ascii_words.h"
#include "text/cp932_tables.h"
#include "text/text_mapping.h"

#include <cstddef>
#include <cstdint>

// One precomputed table per choice of rules, so that mapping a character is
// one lookup. A character is addressed by its index: a byte b on its own is
// b, a two-byte code is lead slot * 256 + second byte.
namespace cp932_engine_table {

inline constexpr std::size_t kIndexCount = (cp932::kLeadCount + 1) * 256;
inline constexpr std::size_t kComposeSlotCount = 128;

// An entry holds the mapped form's bytes (first byte lowest), their count,
// and two marks. Count 0 means the index is no character: a lead byte and a
// byte that cannot follow one.
inline constexpr std::uint32_t kBytesMask = 0xFFFFFF;
inline constexpr int kLengthShift = 24;
inline constexpr std::uint32_t kJoinsMark = 1u << 26; // a following voiced mark may join it
inline constexpr std::uint32_t kChanged = 1u << 27;   // the form differs from the source

inline unsigned Length(std::uint32_t entry) {
    return (entry >> kLengthShift) & 3;
}

// The CP932 codes of the marks that join a kana before them when widening.
inline constexpr unsigned char kHalfVoicedMark = 0xDE;     // ﾞ
inline constexpr unsigned char kHalfSemiVoicedMark = 0xDF; // ﾟ
inline constexpr unsigned char kMarkLead = 0x81;
inline constexpr unsigned char kVoicedMarkTrail = 0x4A;     // ゛
inline constexpr unsigned char kSemiVoicedMarkTrail = 0x4B; // ゜

// What a vector walk of 32 bytes at a time needs, for rules that change no
// character's length and join nothing: ASCII unchanged or shifted, every
// byte on its own that is not ASCII unchanged, and each two-byte character
// that changes given by a range of second bytes after one lead byte that
// take another lead byte and move by an offset. A lead byte whose changes
// need more ranges than there are sends its window to the walk of one
// character at a time.
struct Cp932Vectors {
    static constexpr int kRanges = 6;
    struct Range {
        std::uint8_t lead, first, last, newLead, offset; // offset modulo 256
    };
    bool usable;
    int count;
    Range ranges[kRanges];
    // Lead bytes the ranges leave out (a high_byte_set).
    std::uint8_t lowNibbles[16];
};

// What the walk of 32 bytes at a time that widens needs (ASCII Longer), for
// rules that keep every two-byte character. A byte on its own takes its
// form, of one or two bytes, from `first` and `second`; a kana on its own
// (A0-DF) before ﾞ or ﾟ takes its joined form, its form with the second byte
// moved by an offset. A lead byte without a second byte, and a character a
// mark may join other than such a kana, go one character at a time.
struct Cp932Widening {
    bool usable;
    // Each byte's form when on its own: its first byte, and its second byte
    // or 0 for a form of one byte.
    alignas(32) std::uint8_t first[256];
    alignas(32) std::uint8_t second[256];
    // For bytes A0-DF, by their low six bits: what ﾞ ([0]) or ﾟ ([1]) after
    // one adds to its form's second byte, 0 where they do not join.
    alignas(32) std::uint8_t joined[2][64];
};

struct MappingTable {
    std::uint32_t entries[kIndexCount];
    // None of the ASCII characters ever joins a mark, and only the tables
    // whose ASCII is Longer (widening) have entries with kJoinsMark.
    ascii_words::AsciiForm asciiForm;
    ascii_words::AsciiShift asciiShift;
    // The one-byte forms of 0x00-0x7F when asciiForm is Shifted or OneByte.
    std::uint8_t asciiBytes[128];
    // For an entry with kJoinsMark: the form of the character joined with
    // ゛ ([slot][0]) or ゜ ([slot][1]), 0 where they do not join.
    std::uint32_t joined[kComposeSlotCount][2];
    Cp932Vectors vectors;
    Cp932Widening widening;
};

// Built on first use, then shared; safe to call from any thread.
const MappingTable& TableFor(const MappingRules& rules);

// The slot of a character that can join a following mark when widening, or 0.
std::uint8_t JoinSlot(std::size_t index);

} // namespace cp932_engine_table
