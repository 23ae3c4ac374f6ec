#pragma once

#include <cstddef>
#include <string_view>

// The mapping service's engine: maps text by the character rules of the
// Japanese locale, with any choice of the three rule groups. LCMapStringA
// and velnor-convert are both built on it.

enum class WidthMapping { Keep, Half, Full };
enum class KanaMapping { Keep, Katakana, Hiragana };
enum class CaseMapping { Keep, Lower, Upper };

struct MappingRules {
    WidthMapping width = WidthMapping::Keep;
    KanaMapping kana = KanaMapping::Keep;
    CaseMapping letterCase = CaseMapping::Keep;
};

// Every choice of the three rule groups, numbered 0..kRuleChoices-1: the
// engines keep one table a choice.
inline constexpr std::size_t kRuleChoices = 27;

constexpr std::size_t RuleChoice(const MappingRules& rules) {
    return static_cast<std::size_t>(rules.width) * 9 + static_cast<std::size_t>(rules.kana) * 3 +
           static_cast<std::size_t>(rules.letterCase);
}

// The rules numbered `choice` by RuleChoice.
constexpr MappingRules RulesOfChoice(std::size_t choice) {
    return {static_cast<WidthMapping>(choice / 9), static_cast<KanaMapping>(choice / 3 % 3),
            static_cast<CaseMapping>(choice % 3)};
}

struct MappingStep {
    std::size_t consumed = 0; // source bytes mapped
    std::size_t written = 0;  // bytes written to the destination
    bool fits = true;         // false: the next character's form did not fit
};

// Maps CP932 text into `dest`, writing at most `capacity` bytes and nothing
// after the last mapped byte. Widening comes first, then the kana rule, then
// narrowing; the case rule acts on the result. A character whose mapped form
// the code page cannot hold stays as it was, and a character no rule
// concerns is copied byte for byte. A lead byte and a byte that can follow
// one are one character: a pair the code page assigns nothing to is copied
// whole. A lead byte before a byte that cannot follow one, or at the end,
// reads as "・" and is mapped as one (half width gives "･"), and the next
// byte starts a character of its own; any other byte that is no character
// is copied.
//
// With `final` false the source is a piece of a longer text: a last lead
// byte, or a last kana that a following voiced mark could join, is left
// unmapped for the next call (then consumed < source.size()).
MappingStep MapCp932(const MappingRules& rules, std::string_view source, char* dest,
                     std::size_t capacity, bool final = true);

// The number of bytes MapCp932 would write for the whole source.
std::size_t MappedCp932Size(const MappingRules& rules, std::string_view source);

// MapCp932 one character at a time, without the block fast path: the plain
// reference that the fast path must match byte for byte.
MappingStep MapCp932Reference(const MappingRules& rules, std::string_view source, char* dest,
                              std::size_t capacity, bool final = true);

// The same rule groups on UTF-8 text, by Unicode's own pairs: width by the
// <wide> and <narrow> decompositions (a half-width kana and a following
// voiced mark widen to one kana, which narrows back to the two), every
// hiragana with its katakana namesake, and the simple case mappings. Every
// other character, and every byte that is not well-formed UTF-8, is copied
// unchanged; `final` false holds back a last kana as above, and a character
// cut off by the end.
MappingStep MapUtf8(const MappingRules& rules, std::string_view source, char* dest,
                    std::size_t capacity, bool final = true);

// Which of their walks of many bytes at a time MapCp932 and MapUtf8 may take
// where the processor has the instructions for them (all unless told
// otherwise): none, those of 32 bytes with AVX2 alone, or all, up to those
// of 64 bytes with AVX-512. Tests choose less to check the walks that other
// processors take.
enum class VectorWalks { None, Avx2, All };
void AllowVectorWalks(VectorWalks allowed);

// MapUtf8 one character at a time, as MapCp932Reference.
MappingStep MapUtf8Reference(const MappingRules& rules, std::string_view source, char* dest,
                             std::size_t capacity, bool final = true);
