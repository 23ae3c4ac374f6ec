#pragma once

// The character rules of the Japanese locale, one step at a time, on code
// points. Each returns its argument when the rule does not concern it; none
// of them knows which results the code page can hold (the mapping table
// drops those).
namespace locale_rules {

inline constexpr char32_t kVoicedMark = 0x309B;     // ゛
inline constexpr char32_t kSemiVoicedMark = 0x309C; // ゜

// Half-width to full-width: ASCII signs, letters and digits (not 0x5C, which
// the code page shows as the yen sign), the space, half-width katakana and
// their signs and marks.
char32_t Widen(char32_t u);

// Full-width to half-width, one character to one: the inverse of Widen, plus
// ￥ to 0x5C and the curly quotes to ' and ". ＼ stays.
char32_t Narrow(char32_t u);

// The katakana carrying a voiced or semi-voiced mark as its plain katakana and
// that mark (ガ gives カ and ゛, ヾ gives ヽ and ゛); {u, 0} for anything else.
struct Split {
    char32_t base;
    char32_t mark;
};
Split SplitVoiced(char32_t u);

// The kana `base` with `mark` (kVoicedMark or kSemiVoicedMark) made one
// character (か and ゛ give が, ハ and ゜ give パ), or 0 when no such kana exists.
char32_t ComposeVoiced(char32_t base, char32_t mark);

char32_t ToKatakana(char32_t u);
char32_t ToHiragana(char32_t u);

// Case pairs: ASCII, full-width Latin, Greek, Cyrillic, Roman numerals.
char32_t ToLower(char32_t u);
char32_t ToUpper(char32_t u);

} // namespace locale_rules
