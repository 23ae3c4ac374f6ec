/*
 * Implements the Japanese locale's rules on single code points. Width rules share one table of the
 * 63 half-width kana: Widen indexes it and Narrow searches it. ComposeVoiced builds voiced
 * hiragana by the code-point steps of the か, さ, た and は rows, and handles katakana by shifting
 * 0x60 down to hiragana and back. SplitVoiced inverts ComposeVoiced by trial, and the kana and
 * case rules add fixed offsets over ranges.
 */
#include "text/locale_rules.h"

#include <algorithm>
#include <array>

namespace locale_rules {

namespace {

constexpr char32_t kFirstHalfWidthKana = 0xFF61;

// U+FF61 ｡ to U+FF9F ﾟ in order, as their full-width forms.
constexpr std::array<char32_t, 63> kFullOfHalfWidthKana = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2,      0x30A1,          0x30A3, // ｡｢｣､･ｦｧｨ
    0x30A5, 0x30A7, 0x30A9, 0x30E3, 0x30E5, 0x30E7,      0x30C3,          0x30FC, // ｩｪｫｬｭｮｯｰ
    0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB,      0x30AD,          0x30AF, // ｱｲｳｴｵｶｷｸ
    0x30B1, 0x30B3, 0x30B5, 0x30B7, 0x30B9, 0x30BB,      0x30BD,          0x30BF, // ｹｺｻｼｽｾｿﾀ
    0x30C1, 0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB,      0x30CC,          0x30CD, // ﾁﾂﾃﾄﾅﾆﾇﾈ
    0x30CE, 0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB,      0x30DE,          0x30DF, // ﾉﾊﾋﾌﾍﾎﾏﾐ
    0x30E0, 0x30E1, 0x30E2, 0x30E4, 0x30E6, 0x30E8,      0x30E9,          0x30EA, // ﾑﾒﾓﾔﾕﾖﾗﾘ
    0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, kVoicedMark, kSemiVoicedMark, // ﾙﾚﾛﾜﾝﾞﾟ
};

// Each katakana lies 0x60 above its hiragana: あ U+3042 gives ア U+30A2.
constexpr char32_t kHiraganaToKatakana = 0x60;

// Printable ASCII except the backslash, which the code page shows as the yen sign. The space is
// handled apart.
bool IsAsciiSign(char32_t u) {
    return u >= 0x21 && u <= 0x7E && u != 0x5C;
}

// か, さ and た rows (つ standing apart from っ), voiced by the next code point.
bool TakesVoicedMarkOnly(char32_t hiragana) {
    // From か U+304B to ち U+3061, the even offsets are the plain kana, each followed by its voiced
    // form. っ U+3063 breaks the step, so つ, て and と are listed one by one.
    if (hiragana >= 0x304B && hiragana <= 0x3061)
        return (hiragana - 0x304B) % 2 == 0;
    return hiragana == 0x3064 || hiragana == 0x3066 || hiragana == 0x3068;
}

// は row: voiced by the next code point, semi-voiced by the one after.
bool IsHaRow(char32_t hiragana) {
    // は U+306F, ひ U+3072 and so on to ほ U+307B: every third code point.
    return hiragana >= 0x306F && hiragana <= 0x307B && (hiragana - 0x306F) % 3 == 0;
}

// ひ U+3072 with ゜ gives ぴ U+3074. A kana that takes no such mark, such as か with ゜, gives 0.
char32_t ComposeHiraganaRows(char32_t hiragana, char32_t mark) {
    if (IsHaRow(hiragana))
        return mark == kVoicedMark ? hiragana + 1 : hiragana + 2;
    if (mark == kVoicedMark && TakesVoicedMarkOnly(hiragana))
        return hiragana + 1;
    return 0;
}

bool IsKatakanaBlock(char32_t u) {
    return u >= 0x30A1 && u <= 0x30FE;
}

static_assert(std::ranges::all_of(kFullOfHalfWidthKana,
                                  [](char32_t u) { return u >= 0x3001 && u <= 0x30FC; }));

} // namespace

char32_t Widen(char32_t u) {
    if (IsAsciiSign(u))
        return u + 0xFEE0;
    if (u == 0x20)
        return 0x3000;
    // ｱ U+FF71 is index 0x10, which gives ア U+30A2.
    if (u >= kFirstHalfWidthKana && u < kFirstHalfWidthKana + kFullOfHalfWidthKana.size())
        return kFullOfHalfWidthKana[u - kFirstHalfWidthKana];
    return u;
}

char32_t Narrow(char32_t u) {
    // ＡU+FF21 gives A U+0041. ＼ U+FF3C would give 0x5C, which IsAsciiSign refuses, so it stays.
    if (u >= 0xFF01 && u <= 0xFF5E && IsAsciiSign(u - 0xFEE0))
        return u - 0xFEE0;
    switch (u) {
    case 0x3000:
        return 0x20;
    case 0xFFE5: // ￥
        return 0x5C;
    case 0x2018: // ‘
    case 0x2019: // ’
        return '\'';
    case 0x201C: // “
    case 0x201D: // ”
        return '"';
    default:
        break;
    }
    // Every full-width form of a half-width kana lies in 、 (U+3001) to ー (U+30FC).
    if (u < 0x3001 || u > 0x30FC)
        return u;
    for (std::size_t i = 0; i < kFullOfHalfWidthKana.size(); ++i) {
        if (kFullOfHalfWidthKana[i] == u)
            return kFirstHalfWidthKana + static_cast<char32_t>(i);
    }
    return u;
}

char32_t ComposeVoiced(char32_t base, char32_t mark) {
    if (mark != kVoicedMark && mark != kSemiVoicedMark)
        return 0;
    if (base >= 0x3041 && base <= 0x309F) {
        if (mark == kVoicedMark && base == 0x3046) // う
            return 0x3094;
        if (mark == kVoicedMark && base == 0x309D) // ゝ
            return 0x309E;
        return ComposeHiraganaRows(base, mark);
    }
    if (IsKatakanaBlock(base)) {
        if (mark == kVoicedMark && base == 0x30A6) // ウ
            return 0x30F4;
        if (mark == kVoicedMark && base == 0x30FD) // ヽ
            return 0x30FE;
        // ワ U+30EF to ヲ U+30F2 voice to ヷ U+30F7 to ヺ U+30FA, which have no hiragana.
        if (mark == kVoicedMark && base >= 0x30EF && base <= 0x30F2) // ワヰヱヲ
            return base + 8;
        // カ U+30AB goes to か U+304B, then が U+304C, then ガ U+30AC.
        char32_t hiragana = ComposeHiraganaRows(base - kHiraganaToKatakana, mark);
        return hiragana == 0 ? 0 : hiragana + kHiraganaToKatakana;
    }
    return 0;
}

Split SplitVoiced(char32_t u) {
    if (!IsKatakanaBlock(u))
        return {u, 0};
    // Every katakana is tried with both marks; the first pair that composes to u is returned.
    for (char32_t base = 0x30A1; base <= 0x30FE; ++base) {
        for (char32_t mark : {kVoicedMark, kSemiVoicedMark}) {
            if (ComposeVoiced(base, mark) == u)
                return {base, mark};
        }
    }
    return {u, 0};
}

char32_t ToKatakana(char32_t u) {
    // Includes ゕ and ゖ and the iteration marks ゝ and ゞ, whose katakana also lie 0x60 above.
    if ((u >= 0x3041 && u <= 0x3096) || u == 0x309D || u == 0x309E)
        return u + kHiraganaToKatakana;
    return u;
}

char32_t ToHiragana(char32_t u) {
    if ((u >= 0x30A1 && u <= 0x30F6) || u == 0x30FD || u == 0x30FE)
        return u - kHiraganaToKatakana;
    return u;
}

char32_t ToLower(char32_t u) {
    // U+03A2 has no character, so it is skipped.
    if ((u >= 'A' && u <= 'Z') || (u >= 0xFF21 && u <= 0xFF3A) ||
        (u >= 0x0391 && u <= 0x03A9 && u != 0x03A2) || (u >= 0x0410 && u <= 0x042F))
        return u + 0x20;
    // Ё U+0401 gives ё U+0451.
    if (u >= 0x0400 && u <= 0x040F) // Ё and the other Cyrillic capitals before А
        return u + 0x50;
    if (u >= 0x2160 && u <= 0x216F) // Ⅰ to Ⅿ
        return u + 0x10;
    return u;
}

char32_t ToUpper(char32_t u) {
    if ((u >= 'a' && u <= 'z') || (u >= 0xFF41 && u <= 0xFF5A) ||
        (u >= 0x03B1 && u <= 0x03C9 && u != 0x03C2) || (u >= 0x0430 && u <= 0x044F))
        return u - 0x20;
    if (u >= 0x0450 && u <= 0x045F)
        return u - 0x50;
    if (u >= 0x2170 && u <= 0x217F)
        return u - 0x10;
    return u;
}

} // namespace locale_rules
