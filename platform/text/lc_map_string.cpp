/*
 * Implements the locale mapping service over the CP932 mapper. The flags are checked and turned
 * into MappingRules, and the source length is settled. Then either only the result's size is
 * counted (cchDest of 0, destination untouched) or the text is mapped into the destination.
 */
#include "text/lc_map_string.h"

#include "text/text_mapping.h"

#include <climits>
#include <cstring>
#include <functional>
#include <optional>

namespace {

constexpr LCID kJapanese = 0x0411;

// Any unknown flag, or both flags of an opposite pair, gives nullopt. So each rule gets at most
// one flag, and with no flag the rules stay default-constructed.
std::optional<MappingRules> RulesOf(DWORD flags) {
    constexpr DWORD kKnown = LCMAP_LOWERCASE | LCMAP_UPPERCASE | LCMAP_HIRAGANA | LCMAP_KATAKANA |
                             LCMAP_HALFWIDTH | LCMAP_FULLWIDTH;
    auto both = [flags](DWORD a, DWORD b) { return (flags & a) && (flags & b); };
    if ((flags & ~kKnown) || both(LCMAP_LOWERCASE, LCMAP_UPPERCASE) ||
        both(LCMAP_HIRAGANA, LCMAP_KATAKANA) || both(LCMAP_HALFWIDTH, LCMAP_FULLWIDTH))
        return std::nullopt;
    MappingRules rules;
    if (flags & LCMAP_HALFWIDTH)
        rules.width = WidthMapping::Half;
    if (flags & LCMAP_FULLWIDTH)
        rules.width = WidthMapping::Full;
    if (flags & LCMAP_KATAKANA)
        rules.kana = KanaMapping::Katakana;
    if (flags & LCMAP_HIRAGANA)
        rules.kana = KanaMapping::Hiragana;
    if (flags & LCMAP_LOWERCASE)
        rules.letterCase = CaseMapping::Lower;
    if (flags & LCMAP_UPPERCASE)
        rules.letterCase = CaseMapping::Upper;
    return rules;
}

// True when the two byte ranges share a byte. std::less orders pointers into different arrays too,
// where < would not.
bool Overlap(const char* a, std::size_t aSize, const char* b, std::size_t bSize) {
    std::less<const char*> before;
    return before(a, b + bSize) && before(b, a + aSize);
}

} // namespace

LCID GetUserDefaultLCID() {
    return kJapanese;
}

int LCMapStringA(LCID, DWORD dwMapFlags, const char* lpSrcStr, int cchSrc, char* lpDestStr,
                 int cchDest) {
    std::optional<MappingRules> rules = RulesOf(dwMapFlags);
    if (!rules || lpSrcStr == nullptr || cchSrc < -1 || cchSrc == 0 || cchDest < 0 ||
        (cchDest > 0 && lpDestStr == nullptr))
        return 0;
    // With -1 the terminating zero is counted and mapped: "ab" gives a size of 3.
    std::size_t sourceSize =
        cchSrc == -1 ? std::strlen(lpSrcStr) + 1 : static_cast<std::size_t>(cchSrc);
    std::string_view source(lpSrcStr, sourceSize);
    if (cchDest == 0) {
        std::size_t needed = MappedCp932Size(*rules, source);
        // A size above INT_MAX cannot be returned as an int, so it fails as 0.
        return needed > static_cast<std::size_t>(INT_MAX) ? 0 : static_cast<int>(needed);
    }
    auto capacity = static_cast<std::size_t>(cchDest);
    // The check covers the whole capacity, not just the bytes the result will take.
    if (Overlap(lpSrcStr, sourceSize, lpDestStr, capacity))
        return 0;
    MappingStep step = MapCp932(*rules, source, lpDestStr, capacity);
    return step.fits ? static_cast<int>(step.written) : 0;
}
