/*
 * Looks up Unicode pairs on code points: Counterpart and SplitVoiced binary-search their sorted
 * tables, while ComposeVoiced scans every voiced kana for a matching base and mark.
 */
#include "text/unicode_rules.h"

#include <algorithm>
#include <iterator>

namespace unicode_rules {

using namespace unicode_tables;

char32_t Counterpart(std::span<const CodePair> pairs, char32_t u) {
    // lower_bound needs `pairs` sorted by `from`, so a missing code point finds the next larger
    // one and falls back to `u`.
    auto found =
        std::lower_bound(pairs.begin(), pairs.end(), u,
                         [](const CodePair& pair, char32_t from) { return pair.from < from; });
    return found != pairs.end() && found->from == u ? found->to : u;
}

char32_t ComposeVoiced(char32_t base, char32_t mark) {
    for (const VoicedKana& kana : kVoicedKana) {
        if (kana.base == base && kana.mark == mark)
            return kana.composed;
    }
    return 0;
}

Split SplitVoiced(char32_t u) {
    // The search needs kVoicedKana sorted by composed character.
    const VoicedKana* found = std::lower_bound(
        std::begin(kVoicedKana), std::end(kVoicedKana), u,
        [](const VoicedKana& kana, char32_t composed) { return kana.composed < composed; });
    if (found != std::end(kVoicedKana) && found->composed == u)
        return {found->base, found->mark};
    return {u, 0};
}

} // namespace unicode_rules
