#pragma once

// The CP932 walk of 64 bytes at a time (Cp932FormVectors), with AVX-512:
// every character of a window takes its form, of up to three bytes, from
// table lookups, a byte on its own by itself and a pair by its second byte in
// its lead byte's page. Each form is laid out in the places its bytes own in
// the output, two a byte, and the places that hold a byte are packed.
#if defined(__x86_64__)

#include "text/byte_vectors_64.h"
#include "text/cp932_engine_table.h"
#include "text/cp932_leads.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <immintrin.h>

namespace cp932_form_windows {

using namespace byte_vectors_64;
using cp932_engine_table::Cp932FormVectors;

// For the output's two vectors: each place's index into the forms' first
// bytes (0-63) and second bytes (64-127), taken in turn.
inline constexpr auto kInTurn = [] {
    std::array<std::array<std::uint8_t, 64>, 2> index{};
    for (int output = 0; output < 2; ++output) {
        for (int at = 0; at < 64; ++at)
            index[output][at] = static_cast<std::uint8_t>((at % 2) * 64 + 32 * output + at / 2);
    }
    return index;
}();

// Each byte's index.
inline constexpr auto kIndex = [] {
    std::array<std::uint8_t, 64> index{};
    for (int at = 0; at < 64; ++at)
        index[at] = static_cast<std::uint8_t>(at);
    return index;
}();

struct Tables {
    const Cp932FormVectors& vectors;
    Table256 singleFirst, singleSecond;
    Z pageLead[Cp932FormVectors::kPages];
    byte_vectors::HighByteSet leftOutLeads;
    bool anyLeftOut;
    // All ones where the singles of that kind change and are looked up.
    Mask asciiLookedUp, highLookedUp;
    Table128 joinedOffset, apart; // after ﾞ (0-63), then after ﾟ (64-127)
    Z inTurn[2];
    Z previous; // each byte's index less one
    // The ASCII shift, when the walk shifts ASCII.
    bool asciiShifted;
    std::uint8_t shiftFirst, shiftLast, shiftBy;
};

BYTE_VECTORS_64_INLINE Tables TablesOf(const cp932_engine_table::MappingTable& table) {
    const Cp932FormVectors& v = table.formVectors;
    const ascii_words::AsciiShift& shift = table.asciiShift;
    Tables t{v,
             Table256Of(v.singleFirst),
             Table256Of(v.singleSecond),
             {},
             byte_vectors::HighByteSetOf(v.leftOutLeads),
             false,
             v.asciiStays || v.asciiShifted ? Mask{0} : ~Mask{0},
             v.highSinglesStay ? Mask{0} : ~Mask{0},
             Table128Of(v.joinedOffset[0]),
             Table128Of(v.apart[0]),
             {Load(kInTurn[0].data()), Load(kInTurn[1].data())},
             _mm512_sub_epi8(Load(kIndex.data()), Filled(1)),
             v.asciiShifted,
             shift.first,
             shift.last,
             static_cast<std::uint8_t>(shift.raise - shift.lower)};
    for (int page = 0; page < v.pageCount; ++page)
        t.pageLead[page] = Filled(v.pageLeads[page]);
    for (std::uint8_t nibbles : v.leftOutLeads)
        t.anyLeftOut = t.anyLeftOut || nibbles != 0;
    return t;
}

// Packs the bytes of `places` whose bits are set in `made` to o; returns
// the new end.
BYTE_VECTORS_64_INLINE unsigned char* StoreMade(unsigned char* o, Z places, Mask made) {
    const auto count = static_cast<unsigned>(std::popcount(made));
    _mm512_mask_storeu_epi8(o, _bzhi_u64(~Mask{0}, count),
                            _mm512_maskz_compress_epi8(made, places));
    return o + count;
}

// Maps the characters of the 64 bytes from p up to the first that the tables
// cannot map, and never the last, which starts at the highest start, so that
// the next window sees what follows it; moves p there. Returns the end of
// what it made, or nullptr when that would be fewer than kFewestMapped bytes,
// with `walkedTo` the bytes through the first character it cannot map and
// those like it after it. Reads 65 bytes. kJoins: a kana may join the mark
// after it (widening).
template <bool kJoins>
BYTE_VECTORS_64_INLINE unsigned char* MapWindow(const Tables& t, const unsigned char*& p,
                                                unsigned char* o, std::ptrdiff_t& walkedTo) {
    const Cp932FormVectors& v = t.vectors;
    const Z first = Load(p), second = Load(p + 1);
    const Mask leads = cp932_leads::LeadsOf(Within(first, 0x81, 0x9F) | Within(first, 0xE0, 0xFC));
    const Mask seconds = Within(second, 0x40, 0x7E) | Within(second, 0x80, 0xFC);
    const Mask starts = ~(leads << 1);
    const Mask singles = starts & ~leads;

    // The characters the tables cannot map: a lead byte without a second
    // byte, and a pair whose lead byte is left out.
    Mask walked = leads & ~seconds;
    if (t.anyLeftOut)
        walked |= leads & InSet(first, t.leftOutLeads);

    // Each character's form: its first byte, and its second or kOneByte.
    // Pairs of other lead bytes stay.
    Z formFirst = first;
    Z formSecond = _mm512_maskz_mov_epi8(leads, second);
    const Mask ascii = ~_mm512_movepi8_mask(first);
    if (t.asciiShifted)
        formFirst =
            _mm512_mask_add_epi8(formFirst, singles & Within(first, t.shiftFirst, t.shiftLast),
                                 formFirst, Filled(t.shiftBy));
    if (const Mask looked = singles & ((ascii & t.asciiLookedUp) | (~ascii & t.highLookedUp));
        looked != 0) {
        formFirst = _mm512_mask_mov_epi8(formFirst, looked, LookUp(t.singleFirst, first));
        formSecond = _mm512_mask_mov_epi8(formSecond, looked, LookUp(t.singleSecond, first));
    }
    // Each page looked up when the window holds it. A form's third byte goes
    // where the pair's second byte was, a form of one byte of its own.
    Z formThird = _mm512_setzero_si512();
    for (int page = 0; page < v.pageCount; ++page) {
        const Mask in = leads & _mm512_cmpeq_epi8_mask(first, t.pageLead[page]);
        if (in == 0)
            continue;
        formFirst =
            _mm512_mask_mov_epi8(formFirst, in, LookUp(Table256Of(v.pageFirst[page]), second));
        formSecond =
            _mm512_mask_mov_epi8(formSecond, in, LookUp(Table256Of(v.pageSecond[page]), second));
        if (v.pageHasThird[page])
            formThird =
                _mm512_mask_mov_epi8(formThird, in, LookUp(Table256Of(v.pageThird[page]), second));
    }
    const Mask thirds = (leads & _mm512_test_epi8_mask(formThird, formThird)) << 1;
    if (thirds != 0)
        formFirst = _mm512_mask_permutexvar_epi8(formFirst, thirds, t.previous, formThird);

    // A kana on its own before ﾞ or ﾟ that joins it: its second byte moved,
    // the mark's places left empty. Any other character a mark may join, one
    // before ゛ or ゜ or a pair before ﾞ or ﾟ, is walked.
    Mask joinsNext = 0;
    Z offset = _mm512_setzero_si512();
    if constexpr (kJoins) {
        const Mask marks = Within(first, 0xDE, 0xDF) & singles;
        const Mask wideMarks = Equal(first, 0x81) & Within(second, 0x4A, 0x4B) & leads;
        walked |= wideMarks >> 1 | wideMarks >> 2 | (marks & leads << 2) >> 2;
        if (const Mask kana = singles & marks >> 1 & Within(first, 0xA0, 0xDF); kana != 0) {
            // By the kana's low six bits, and 64 more after ﾟ.
            const Z low = _mm512_and_si512(first, Filled(0x3F));
            const Z index = _mm512_mask_add_epi8(low, Equal(second, 0xDF), low, Filled(0x40));
            offset = LookUp(t.joinedOffset, index);
            const Z apart = LookUp(t.apart, index);
            walked |= kana & _mm512_test_epi8_mask(apart, apart);
            joinsNext = kana & _mm512_test_epi8_mask(offset, offset);
        }
    }

    // The characters mapped: those before the first walked one, and never
    // the last.
    auto end = static_cast<unsigned>(63 - std::countl_zero(starts));
    if (walked != 0) {
        const auto firstWalked = static_cast<unsigned>(std::countr_zero(walked));
        const Mask startsUpTo = starts & (~Mask{0} >> (63 - firstWalked));
        end = std::min(end, static_cast<unsigned>(63 - std::countl_zero(startsUpTo)));
    }
    if (end < byte_vectors::TWindowMisses::kFewestMapped) {
        // Through the run of such characters there (ⅰⅱⅲ under a case rule).
        const Mask resume = starts & ~walked & ~Mask{0} << (end + 1);
        walkedTo = resume == 0 ? 64 : std::countr_zero(resume);
        return nullptr;
    }
    const Mask before = (Mask{1} << end) - 1;
    const Mask owners = (starts | thirds) & before & ~(joinsNext << 1);
    if constexpr (kJoins)
        formSecond = _mm512_mask_add_epi8(formSecond, joinsNext & before, formSecond, offset);
    const Mask twoBytes = owners & _mm512_test_epi8_mask(formSecond, formSecond);

    constexpr std::uint64_t kEvenPlaces = 0x5555555555555555;
    for (int output = 0; output < 2; ++output) {
        const auto firstBytes = static_cast<std::uint32_t>(owners >> (32 * output));
        const auto secondBytes = static_cast<std::uint32_t>(twoBytes >> (32 * output));
        const Mask made = _pdep_u64(firstBytes, kEvenPlaces) | _pdep_u64(secondBytes, ~kEvenPlaces);
        o = StoreMade(o, _mm512_permutex2var_epi8(formFirst, t.inTurn[output], formSecond), made);
    }
    // A kana whose mark is the next window's first character takes it.
    p += end + (joinsNext >> (end - 1) & 1);
    return o;
}

// Maps the characters that start before `limit` a window at a time
// (byte_vectors_64::MapByWindows, `oneByOne` as there).
template <bool kJoins, class OneByOne>
[[BYTE_VECTORS_64_TARGET]] unsigned char*
MapWindows(const cp932_engine_table::MappingTable& table, const unsigned char*& from,
           const unsigned char* limit, unsigned char* o, OneByOne oneByOne) {
    // A window reads 65 bytes; a block leaves 3 readable after its limit.
    return MapByWindows<MapWindow<kJoins>>(TablesOf(table), from, limit, o, oneByOne);
}

} // namespace cp932_form_windows

#endif
