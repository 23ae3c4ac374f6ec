#pragma once

#include "text/ascii_words.h"
#include "text/text_mapping.h"
#include "text/unicode_tables.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// One precomputed index per choice of rules for UTF-8 text mapped by
// Unicode's pairs, so that mapping a character is two loads.
namespace utf8_engine_table {

// A form is what a character or a joined pair maps to in UTF-8: its bytes
// (first byte lowest) in bits 0-47 and their count in bits 56-63.
//
// An entry is a form as a change to the character's own bytes, so that a
// character no rule concerns has entry 0: in bits 0-47 the form's bytes
// exclusive-or the character's own (0 past its length), in bits 56-63 the
// form's length less the character's own as a signed byte, and in bits
// 48-55 the slot of its forms joined with a following mark, 0 when no mark
// joins it.
inline constexpr int kSlotShift = 48;
inline constexpr int kLengthShift = 56;
inline constexpr std::uint64_t kBytesMask = (std::uint64_t{1} << kSlotShift) - 1;

inline unsigned LengthOf(std::uint64_t form) {
    return static_cast<unsigned>(form >> kLengthShift);
}

inline int LengthChangeOf(std::uint64_t entry) {
    return static_cast<std::int8_t>(entry >> kLengthShift);
}

// The form that `entry` gives a character of `length` bytes, `own` (first
// byte lowest; bits past them are ignored).
inline std::uint64_t FormByEntry(std::uint64_t own, unsigned length, std::uint64_t entry) {
    auto formLength = static_cast<std::uint64_t>(static_cast<int>(length) + LengthChangeOf(entry));
    return ((own ^ entry) & kBytesMask) | formLength << kLengthShift;
}

inline unsigned SlotOf(std::uint64_t entry) {
    return static_cast<unsigned>(entry >> kSlotShift) & 0xFF;
}

// The marks that may join a kana before them: when widening, all of them
// (ﾞ ゛ ゙ and ﾟ ゜ ゚); when narrowing, the combining ones (゙ ゚), so that a
// kana and a combining mark narrow as the one kana they make.
enum JoiningMark {
    kNoMark = 0,
    kVoiced = 1,     // ﾞ ゛
    kSemiVoiced = 2, // ﾟ ゜
    kCombiningVoiced = 3,
    kCombiningSemiVoiced = 4,
    kMarkKinds = 5
};

// Characters are indexed in blocks of 128; every character from
// kIndexedLimit on stays as it came.
inline constexpr int kBlockBits = 7;
inline constexpr char32_t kBlockSize = 1u << kBlockBits;
inline constexpr std::size_t kBlockCount =
    (unicode_tables::kMappedLimit + kBlockSize - 1) / kBlockSize;
inline constexpr char32_t kIndexedLimit = kBlockCount * kBlockSize;

enum class JoinedMarks { None, Any, Combining };

// What a vector walk of 32 bytes at a time needs, for rules that change no
// character's length and join nothing: ASCII unchanged or shifted, and in
// two pages of three-byte characters, U+3000-U+30FF (lead byte E3, second
// byte 80-83) and U+FF00-U+FFFF (EF, BC-BF), each changed character moved
// within its page by a few ranges' offsets. Any other lead byte of a
// character that changes sends its window to the walk of one character at
// a time.
struct Utf8Vectors {
    static constexpr int kRanges = 4;
    // The characters from first to last of a page (the low byte of their
    // code point) move by `offset`, modulo 256; an unused range has first > last.
    struct Range {
        std::uint8_t first, last, offset;
    };
    bool usable;
    Range kana[kRanges];  // U+3000-U+30FF
    Range forms[kRanges]; // U+FF00-U+FFFF
    // Lead bytes the vectors cannot map (a high_byte_set).
    std::uint8_t lowNibbles[16];
};

// What a walk of 64 bytes at a time needs for rules that change
// characters' lengths: widening (every ASCII character and half-width form
// takes three bytes or stays) and narrowing (a kana may become two
// half-width characters). It maps ASCII and the two pages of three-byte
// characters, U+3000-U+30FF and U+FF00-U+FFFF, into forms of one character
// in ASCII or in one of those pages, with a half-width mark after it when
// narrowing, and copies every other character that stays. A window holding
// anything else goes one character at a time.
struct Utf8FormVectors {
    // A form's kind: the page of its character, the mark after it, the
    // marks its character joins, and whether the vectors cannot make it.
    enum Kind : std::uint8_t {
        kAsciiPage = 0, // the character is ASCII: one byte
        kKanaPage = 1,  // U+30xx
        kFormsPage = 2, // U+FFxx
        kPageBits = 3,
        kVoicedAfter = 1 << 2,     // ﾞ follows
        kSemiVoicedAfter = 2 << 2, // ﾟ follows
        kMarkBits = 3 << 2,
        // Joined with the mark, it is the U+30xx character after its own
        // form's (voiced) or the one after that (semi-voiced), as most kana.
        kJoinsVoiced = 1 << 4,
        kJoinsSemiVoiced = 1 << 5,
        // Joined with a voiced mark, it is some other U+30xx character, the
        // one joinedApart gives for its own form's (ｳﾞ gives ヴ).
        kJoinsApart = 1 << 6,
        kUnmapped = 1 << 7,
    };
    // Where the second byte of a character led by E2, E3 or EF puts it.
    // (The top bits, which the vectors read without a comparison.)
    enum SecondByte : std::uint8_t {
        kSecondUnmapped = 0,
        kSecondStays = 1 << 6,
        kSecondInPage = 1 << 7
    };

    bool usable;
    // Each character's form as the low byte of its code point and its kind:
    // ASCII by its byte, the pages by their low byte.
    std::uint8_t asciiLow[128], asciiKind[128];
    std::uint8_t kanaLow[256], kanaKind[256];   // U+3000-U+30FF
    std::uint8_t formsLow[256], formsKind[256]; // U+FF00-U+FFFF
    // By the low byte of a kana's own U+30xx form, the low byte of what it
    // makes joined with a voiced mark, where that is not the next character.
    std::uint8_t joinedApart[256];
    // SecondByte of each character led by E2 (0-63), E3 (64-127) or EF
    // (128-191), by its second byte's low six bits.
    std::uint8_t secondBytes[256];
    // Lead bytes it cannot map (a high_byte_set).
    std::uint8_t lowNibbles[16];
};

struct Utf8MappingTable {
    // The form of each ASCII character, even when it stays.
    std::uint64_t ascii[128];
    // Each ASCII character's form when it is one byte.
    unsigned char asciiBytes[128];
    ascii_words::AsciiForm asciiForm;
    ascii_words::AsciiShift asciiShift;
    // Which following marks may join a kana: any when widening, the
    // combining ones when narrowing, none otherwise.
    JoinedMarks joins;
    // Where each block's entries start in `entries`. ASCII and the blocks no
    // rule concerns share the first block, all 0.
    std::uint32_t blockStart[kBlockCount];
    std::vector<std::uint64_t> entries;
    // The forms of a kana joined with a mark: [slot][mark], 0 where they do
    // not join; slot 0 and kNoMark are all 0.
    std::vector<std::array<std::uint64_t, kMarkKinds>> joined;
    // Per byte, nonzero when it can only belong to characters that stay: an
    // ASCII character that stays, a lead byte all of whose characters stay,
    // a byte that follows a lead byte, a byte that starts no character.
    std::uint8_t kept[256];
    Utf8Vectors vectors;
    Utf8FormVectors formVectors;

    // The entry of a character that is not ASCII.
    std::uint64_t EntryOf(char32_t u) const {
        if (u >= kIndexedLimit)
            return 0;
        return entries[blockStart[u >> kBlockBits] + (u & (kBlockSize - 1))];
    }
};

// Built on first use, then shared; safe to call from any thread.
const Utf8MappingTable& Utf8TableFor(const MappingRules& rules);

} // namespace utf8_engine_table
