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

// What the walk of 64 bytes at a time needs (cp932_form_windows), for any
// rules under which no byte on its own grows past two bytes: each byte on its
// own takes its form from `single`; a pair led by one of the page leads takes
// its form, of up to three bytes, from that page, by its second byte; a pair
// led by another lead byte stays, unless its lead is left out. A form's
// second byte kOneByte stands for a form of one byte, and its third byte 0
// for no third byte. When widening, a kana on its own (A0-DF) before ﾞ or ﾟ
// takes its form with the second byte moved by `joinedOffset`, or where the
// joined form is not that (`apart`) goes one character at a time, as does
// any other character a mark may join.
struct Cp932FormVectors {
    static constexpr int kPages = 4;
    static constexpr std::uint8_t kOneByte = 0;
    bool usable;
    bool asciiStays;      // every ASCII byte is its own form
    bool highSinglesStay; // so is every byte from 0x80 on its own
    // Where the bytes from 0x80 on their own stay and ASCII is shifted
    // (asciiShift), the walk shifts it, looking nothing up.
    bool asciiShifted;
    int pageCount;
    std::uint8_t pageLeads[kPages];
    // Lead bytes whose pairs change and have no page (a high_byte_set).
    std::uint8_t leftOutLeads[16];
    alignas(64) std::uint8_t singleFirst[256];
    alignas(64) std::uint8_t singleSecond[256];
    alignas(64) std::uint8_t pageFirst[kPages][256];
    alignas(64) std::uint8_t pageSecond[kPages][256];
    alignas(64) std::uint8_t pageThird[kPages][256];
    bool pageHasThird[kPages];
    // For bytes A0-DF by their low six bits, before ﾞ ([0]) or ﾟ ([1]): what
    // the mark adds to the kana's form's second byte, 0 where they do not
    // join so; `apart` 0xFF where they join into a form that is not that.
    alignas(64) std::uint8_t joinedOffset[2][64];
    alignas(64) std::uint8_t apart[2][64];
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
    Cp932FormVectors formVectors;
};

// Built on first use, then shared; safe to call from any thread.
const MappingTable& TableFor(const MappingRules& rules);

// The slot of a character that can join a following mark when widening, or 0.
std::uint8_t JoinSlot(std::size_t index);

} // namespace cp932_engine_table
