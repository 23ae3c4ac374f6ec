#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

// ASCII text eight bytes at a time, for the engines' fast paths: both read a
// word, map all of it, and keep only the ASCII bytes that open it.
namespace ascii_words {

// The number of ASCII bytes that open an 8-byte word as it lies in memory.
inline unsigned LeadingAscii(std::uint64_t word) {
    std::uint64_t high = word & 0x8080808080808080u;
    if (high == 0)
        return 8;
    if constexpr (std::endian::native == std::endian::little)
        return static_cast<unsigned>(std::countr_zero(high)) / 8;
    else
        return static_cast<unsigned>(std::countl_zero(high)) / 8;
}

// What a table's rules make of the ASCII characters 0x00-0x7F, which picks
// an engine's walk for runs of them.
enum class AsciiForm : std::uint8_t {
    Unchanged, // every one stays
    Shifted,   // each becomes one byte, by a shift (a letter's other case)
    OneByte,   // each becomes one byte, given by a table of them
    Longer,    // some become more (their full-width forms)
};

// A case rule's one-byte ASCII forms: the bytes from first to last move up
// by raise or down by lower, every other byte stays.
// (No member initializers: the tables that hold one stay free of start-up code.)
struct AsciiShift {
    std::uint8_t first, last, raise, lower;
};

// The shift that gives `forms`, the one-byte form of each of 0x00-0x7F, if
// one does.
inline std::optional<AsciiShift> ShiftOf(const std::uint8_t* forms) {
    int first = 0x80;
    int last = -1;
    for (int byte = 0; byte < 0x80; ++byte) {
        if (forms[byte] != byte) {
            first = std::min(first, byte);
            last = byte;
        }
    }
    if (last < 0)
        return std::nullopt;
    int shift = forms[first] - first;
    for (int byte = first; byte <= last; ++byte) {
        if (forms[byte] != byte + shift)
            return std::nullopt;
    }
    return AsciiShift{static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(last),
                      static_cast<std::uint8_t>(std::max(shift, 0)),
                      static_cast<std::uint8_t>(std::max(-shift, 0))};
}

// The form of a table's ASCII, from each character's form: its `lengths`
// and, where one byte long, its byte in `bytes`; `shift` is set for Shifted.
inline AsciiForm ClassifyAscii(const unsigned* lengths, const std::uint8_t* bytes,
                               AsciiShift& shift) {
    bool unchanged = true, oneByte = true;
    for (int byte = 0; byte < 0x80; ++byte) {
        oneByte = oneByte && lengths[byte] == 1;
        unchanged = unchanged && lengths[byte] == 1 && bytes[byte] == byte;
    }
    if (unchanged)
        return AsciiForm::Unchanged;
    if (!oneByte)
        return AsciiForm::Longer;
    // Case rules move one range of letters by the same amount.
    if (auto found = ShiftOf(bytes)) {
        shift = *found;
        return AsciiForm::Shifted;
    }
    return AsciiForm::OneByte;
}

// Calls visit.template operator()<form>() with the table's form as a
// constant, so that each engine has one walk per form. The shift is worked
// out for little-endian words: elsewhere a Shifted table goes the OneByte way.
template <class Visit> decltype(auto) WithAsciiForm(AsciiForm form, Visit visit) {
    switch (form) {
    case AsciiForm::Unchanged:
        return visit.template operator()<AsciiForm::Unchanged>();
    case AsciiForm::Shifted:
        if constexpr (std::endian::native == std::endian::little)
            return visit.template operator()<AsciiForm::Shifted>();
        [[fallthrough]];
    case AsciiForm::OneByte:
        return visit.template operator()<AsciiForm::OneByte>();
    case AsciiForm::Longer:
        break;
    }
    return visit.template operator()<AsciiForm::Longer>();
}

// The word with each byte replaced by its one-byte form in `forms`, indexed
// by 0x00-0x7F. Exact for the ASCII bytes that open the word, which are all
// that count.
inline std::uint64_t MapBytes(const std::uint8_t* forms, std::uint64_t word) {
    std::uint8_t bytes[8];
    std::memcpy(bytes, &word, 8);
    for (std::uint8_t& byte : bytes)
        byte = forms[byte & 0x7F];
    std::memcpy(&word, bytes, 8);
    return word;
}

// The word with its bytes shifted, all eight at once. Exact for the ASCII
// bytes that open the word, which are all that count: a byte from 0x80
// carries only into the bytes after it, which on a little-endian machine are
// the word's higher ones.
inline std::uint64_t ShiftAscii(AsciiShift shift, std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHigh = 0x8080808080808080u;
    std::uint64_t fromFirst = (word + (0x80u - shift.first) * kOnes) & kHigh;
    std::uint64_t pastLast = (word + (0x7Fu - shift.last) * kOnes) & kHigh;
    std::uint64_t moving = (fromFirst & ~pastLast) >> 7; // 1 in each byte that moves
    return word + moving * shift.raise - moving * shift.lower;
}

// Maps the ASCII run that starts at p a word at a time, while 8 bytes are
// left before `readEnd`: whole words of ASCII, then the word in which the run
// ends, stored whole but counted only to its ASCII bytes (what follows
// overwrites the rest). The next word's address does not wait for this
// word's bytes, so a long run goes as fast as the loads. `map` maps a word.
template <class MapWord>
[[gnu::always_inline]] inline void
MapAsciiRun(const unsigned char*& p, const unsigned char* readEnd, unsigned char*& o, MapWord map) {
    while (readEnd - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        std::uint64_t mapped = map(word);
        std::memcpy(o, &mapped, 8);
        if ((word & 0x8080808080808080u) != 0) {
            unsigned count = LeadingAscii(word);
            p += count;
            o += count;
            return;
        }
        p += 8;
        o += 8;
    }
}

} // namespace ascii_words
