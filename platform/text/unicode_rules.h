#pragma once

#include "text/unicode_tables.h"

#include <span>

// Unicode's width, kana and case pairs, one step at a time, on code points.
namespace unicode_rules {

inline constexpr char32_t kCombiningVoicedMark = 0x3099;     // ゙
inline constexpr char32_t kCombiningSemiVoicedMark = 0x309A; // ゚

// The counterpart of `u` in one of the pair lists of unicode_tables, or `u`
// when the list does not pair it.
char32_t Counterpart(std::span<const unicode_tables::CodePair> pairs, char32_t u);

// The kana `base` with a combining mark (kCombiningVoicedMark or
// kCombiningSemiVoicedMark) as one character (か and ゙ give が), or 0.
char32_t ComposeVoiced(char32_t base, char32_t mark);

// A kana carrying a mark as its plain kana and the combining mark (ガ gives
// カ and ゙); {u, 0} for anything else.
struct Split {
    char32_t base;
    char32_t mark;
};
Split SplitVoiced(char32_t u);

} // namespace unicode_rules
