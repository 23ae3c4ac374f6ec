#pragma once

// The UTF-8 walk of 64 bytes at a time for widening and narrowing
// (Utf8FormVectors), with AVX-512: every character of a window takes its
// form from table lookups by its lead position, each form is laid out in
// the places its bytes own in the output (2 or 3 a byte), and those places
// are packed by the form's length.
#if defined(__x86_64__)

#include "text/byte_vectors_64.h"
#include "text/utf8_engine_table.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <immintrin.h>

namespace utf8_form_windows {

using namespace byte_vectors_64;
using utf8_engine_table::Utf8FormVectors;

// A table of each of the two pages' characters.
struct PageTable {
    Table256 kana, forms;
};

BYTE_VECTORS_64_INLINE PageTable PageTableOf(const std::uint8_t* kana, const std::uint8_t* forms) {
    return {Table256Of(kana), Table256Of(forms)};
}

// The window's output in places: kSlots a byte of input, so that the form
// of a character at byte s owns places kSlots * s on, up to kSlots times
// its length. kParts layouts are merged, each taking the bytes of its form
// that land in a place from the lead that owns it: with 3 places a byte, a
// form of up to 3 bytes from the lead at place / 3; with 2, a form of up to
// 6 bytes, bytes 2k and 2k + 1 from the lead k bytes before place / 2.
template <int kSlots> struct Places {
    static constexpr int kOutputs = kSlots;   // 64 places each
    static constexpr int kParts = 6 / kSlots; // 2 (3 bytes) or 3 (6 bytes)
    // For each output vector and part: each place's index into the part's
    // two form bytes (128 bytes: the first's 64 leads, then the second's).
    std::array<std::array<std::array<std::uint8_t, 64>, kParts>, kOutputs> index;
    // With 3 places, the places taking byte 2 from a third vector.
    std::array<std::uint64_t, kOutputs> third;
};

template <int kSlots> constexpr Places<kSlots> MakePlaces() {
    Places<kSlots> places{};
    for (int output = 0; output < Places<kSlots>::kOutputs; ++output) {
        for (int at = 0; at < 64; ++at) {
            const int place = 64 * output + at;
            if constexpr (kSlots == 3) {
                const int lead = place / 3, byte = place % 3;
                places.index[output][0][at] =
                    static_cast<std::uint8_t>(byte == 1 ? 64 + lead : lead);
                if (byte == 2)
                    places.third[output] |= std::uint64_t{1} << at;
            } else {
                for (int part = 0; part < Places<kSlots>::kParts; ++part) {
                    const int lead = place / 2 - part;
                    // Before the first lead: byte 63, never a character's.
                    places.index[output][part][at] =
                        static_cast<std::uint8_t>(lead < 0 ? 63 : (place % 2) * 64 + lead);
                }
            }
        }
    }
    return places;
}

template <int kSlots> inline constexpr Places<kSlots> kPlaces = MakePlaces<kSlots>();

// A byte no form has: well-formed UTF-8 never holds FF. The places a form
// leaves empty hold it, and are left out when packing.
inline constexpr std::uint8_t kEmpty = 0xFF;

template <int kSlots> struct Tables {
    PageTable low, kind;
    Table128 asciiLow, asciiKind;
    Table256 secondBytes, joinedApart;
    byte_vectors::HighByteSet unmappedLeads;
    Z index[Places<kSlots>::kOutputs][Places<kSlots>::kParts];
};

template <int kSlots> BYTE_VECTORS_64_INLINE Tables<kSlots> TablesOf(const Utf8FormVectors& v) {
    Tables<kSlots> t;
    t.low = PageTableOf(v.kanaLow, v.formsLow);
    t.kind = PageTableOf(v.kanaKind, v.formsKind);
    t.asciiLow = Table128Of(v.asciiLow);
    t.asciiKind = Table128Of(v.asciiKind);
    t.secondBytes = Table256Of(v.secondBytes);
    t.joinedApart = Table256Of(v.joinedApart);
    t.unmappedLeads = byte_vectors::HighByteSetOf(v.lowNibbles);
    for (int output = 0; output < Places<kSlots>::kOutputs; ++output) {
        for (int part = 0; part < Places<kSlots>::kParts; ++part)
            t.index[output][part] = Load(kPlaces<kSlots>.index[output][part].data());
    }
    return t;
}

// Packs the places that hold a byte to o; returns the new end.
BYTE_VECTORS_64_INLINE unsigned char* StorePlaces(unsigned char* o, Z places) {
    const Mask made = _mm512_cmpneq_epi8_mask(places, Filled(kEmpty));
    const auto count = static_cast<unsigned>(std::popcount(made));
    _mm512_mask_storeu_epi8(o, _bzhi_u64(~Mask{0}, count),
                            _mm512_maskz_compress_epi8(made, places));
    return o + count;
}

// Maps the characters of the 64 bytes from p, up to the last one that
// starts at byte 1 or later and is no joining mark (which goes with the
// kana before it), or before that up to the first character it cannot map
// (a broken sequence, or one the tables cannot make); moves p there and
// returns the end of what it made. Returns nullptr when that would be fewer
// than kFewestMapped bytes, with `walkedTo` the bytes through the character
// it stopped at and those like it after it. Reads 66 bytes. With
// kAsciiStays, every ASCII character is its own form, looked up in no table.
template <int kSlots, bool kAsciiStays>
BYTE_VECTORS_64_INLINE unsigned char* MapWindow(const Tables<kSlots>& t, const unsigned char*& p,
                                                unsigned char* o, std::ptrdiff_t& walkedTo) {
    using V = Utf8FormVectors;
    constexpr bool kWidening = kSlots == 3;
    const Z b0 = Load(p), b1 = Load(p + 1), b2 = Load(p + 2);
    const Mask ascii = ~_mm512_movepi8_mask(b0);
    // Leads of two bytes or more, and of three or more (or no character).
    const Mask lead2 = _mm512_cmpge_epu8_mask(b0, Filled(0xC0));
    const Mask lead3 = _mm512_cmpge_epu8_mask(b0, Filled(0xE0));
    const Mask follow = ~ascii & ~lead2;
    const Mask lead = ~follow;
    const Mask kanaLead = Equal(b0, 0xE3), formsLead = Equal(b0, 0xEF);

    // The joining marks: when widening, ゙ ゛ ﾞ and ゚ ゜ ﾟ; when narrowing,
    // the combining ones alone.
    const Mask kanaMarks = kanaLead & Equal(b1, 0x82);
    Mask voiced = kanaMarks & Equal(b2, 0x99), semiVoiced = kanaMarks & Equal(b2, 0x9A);
    if constexpr (kWidening) {
        const Mask formMarks = formsLead & Equal(b1, 0xBE);
        voiced |= (kanaMarks & Equal(b2, 0x9B)) | (formMarks & Equal(b2, 0x9E));
        semiVoiced |= (kanaMarks & Equal(b2, 0x9C)) | (formMarks & Equal(b2, 0x9F));
    }
    const Mask starts = lead & ~(voiced | semiVoiced) & ~Mask{1};
    if (starts == 0) {
        walkedTo = 64;
        return nullptr;
    }
    auto next = static_cast<unsigned>(63 - std::countl_zero(starts));
    Mask window = (Mask{1} << next) - 1;
    const Mask throughNext = (Mask{2} << next) - 1;

    // Well-formed: following bytes just where leads of two and three bytes
    // want them, up to the next window's first character. (Leads of four
    // bytes and bytes that lead nothing are among the unmapped leads.)
    const Mask wanted = lead2 << 1 | lead3 << 2;
    const Mask broken = (wanted ^ follow) & throughNext;

    // Characters led by E2, E3 or EF: by their second byte, in a page,
    // staying or not mapped here.
    const Mask secondLeads = Equal(b0, 0xE2) | kanaLead | formsLead;
    Z second = _mm512_and_si512(b1, Filled(0x3F));
    second = _mm512_mask_add_epi8(second, kanaLead, second, Filled(0x40));
    second = _mm512_mask_add_epi8(second, formsLead, second, Filled(0x80));
    const Z secondByte = LookUp(t.secondBytes, second);
    static_assert(V::kSecondInPage == 0x80 && V::kUnmapped == 0x80, "read as the top bit");
    const Mask inPage = secondLeads & _mm512_movepi8_mask(secondByte);
    const Mask unmappedLead = (secondLeads & _mm512_testn_epi8_mask(secondByte, secondByte)) |
                              (InSet(b0, t.unmappedLeads) & ~secondLeads);

    // The low byte of a page character's code point.
    const Z low = _mm512_ternarylogic_epi64(Filled(0xC0), _mm512_slli_epi16(b1, 6), b2, 0xCA);
    Z formLow = b0, kind = _mm512_setzero_si512();
    if constexpr (!kAsciiStays) {
        formLow = LookUp(t.asciiLow, b0);
        kind = LookUp(t.asciiKind, b0);
    }
    // Each page looked up when the window holds it: in most text one of
    // them is rare.
    if (const Mask kana = inPage & kanaLead & window; kana != 0) {
        formLow = _mm512_mask_mov_epi8(formLow, kana, LookUp(t.low.kana, low));
        kind = _mm512_mask_mov_epi8(kind, kana, LookUp(t.kind.kana, low));
    }
    if (const Mask forms = inPage & formsLead & window; forms != 0) {
        formLow = _mm512_mask_mov_epi8(formLow, forms, LookUp(t.low.forms, low));
        kind = _mm512_mask_mov_epi8(kind, forms, LookUp(t.kind.forms, low));
    }
    const Mask mapped = ascii | inPage;
    const Mask unmapped = (unmappedLead | (mapped & _mm512_movepi8_mask(kind))) & lead & window;

    // Up to the first character it cannot map: before the first broken byte
    // (every character before it is whole), and up to the first unmapped
    // lead, or the kana that a combining mark there joins.
    if ((broken | unmapped) != 0) {
        Mask ends = starts;
        if (broken != 0)
            ends &= (Mask{1} << std::countr_zero(broken)) - 1;
        if (unmapped != 0)
            ends &= ~Mask{0} >> (63 - std::countr_zero(unmapped));
        next = ends == 0 ? 0 : static_cast<unsigned>(63 - std::countl_zero(ends));
        if (next < byte_vectors::TWindowMisses::kFewestMapped) {
            // Through the run of such characters there (ΑΒΓ under a case rule).
            const Mask resume = starts & ~unmapped & ~Mask{0} << (next + 1);
            walkedTo = resume == 0 ? 64 : std::countr_zero(resume);
            return nullptr;
        }
        window = (Mask{1} << next) - 1;
    }

    // A kana and the mark after it widen to one kana, which the mark's
    // place leaves to it.
    Mask joined = 0;
    if constexpr (kWidening) {
        const Mask joinsVoiced =
            inPage & (voiced >> 3) & _mm512_test_epi8_mask(kind, Filled(V::kJoinsVoiced));
        const Mask joinsSemiVoiced =
            inPage & (semiVoiced >> 3) & _mm512_test_epi8_mask(kind, Filled(V::kJoinsSemiVoiced));
        joined = (joinsVoiced | joinsSemiVoiced) & window;
        // Without a branch: in kana text, whether a window holds a joined
        // pair is a poor guess.
        const Mask apart = joinsVoiced & _mm512_test_epi8_mask(kind, Filled(V::kJoinsApart));
        const Z joinedApart = LookUp(t.joinedApart, formLow);
        formLow = _mm512_mask_add_epi8(formLow, joinsVoiced, formLow, Filled(1));
        formLow = _mm512_mask_add_epi8(formLow, joinsSemiVoiced, formLow, Filled(2));
        formLow = _mm512_mask_mov_epi8(formLow, apart, joinedApart);
    }
    const Mask owners = lead & window & ~(joined << 3);

    // The form's bytes by its kind: an ASCII character is its low byte; a
    // page character E3 or EF, then its page's second byte and a third.
    const Z page = _mm512_and_si512(kind, Filled(V::kPageBits));
    const Mask asciiForm = _mm512_testn_epi8_mask(kind, Filled(V::kPageBits));
    const Z formFirst = _mm512_shuffle_epi8(
        Nibbles({kEmpty, 0xE3, 0xEF, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty,
                 kEmpty, kEmpty, kEmpty, kEmpty, kEmpty}),
        page);
    const Z formSecond = _mm512_shuffle_epi8(
        Nibbles({kEmpty, 0x80, 0xBC, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty,
                 kEmpty, kEmpty, kEmpty, kEmpty, kEmpty}),
        page);
    Z o0 = _mm512_mask_blend_epi8(asciiForm, formFirst, formLow);
    Z o1 = _mm512_mask_mov_epi8(
        _mm512_or_si512(formSecond, _mm512_and_si512(_mm512_srli_epi16(formLow, 6), Filled(0x03))),
        asciiForm, Filled(kEmpty));
    Z o2 =
        _mm512_mask_mov_epi8(_mm512_or_si512(_mm512_and_si512(formLow, Filled(0x3F)), Filled(0x80)),
                             asciiForm, Filled(kEmpty));
    // Characters that stay are copied.
    const Mask copied = owners & ~mapped;
    o0 = _mm512_mask_mov_epi8(o0, copied, b0);
    o1 = _mm512_mask_mov_epi8(o1, copied, b1);
    o2 = _mm512_mask_mov_epi8(o2, copied, _mm512_mask_mov_epi8(Filled(kEmpty), lead3, b2));
    // Every place but the owners' is empty.
    const Z empty = Filled(kEmpty);
    o0 = _mm512_mask_mov_epi8(empty, owners, o0);
    o1 = _mm512_mask_mov_epi8(empty, owners, o1);
    o2 = _mm512_mask_mov_epi8(empty, owners, o2);

    if constexpr (kWidening) {
        for (int output = 0; output < 3; ++output) {
            Z places = _mm512_permutex2var_epi8(o0, t.index[output][0], o1);
            places = _mm512_mask_permutexvar_epi8(places, kPlaces<3>.third[output],
                                                  t.index[output][0], o2);
            o = StorePlaces(o, places);
        }
    } else {
        // The half-width mark after a narrowed kana.
        const Z mark = _mm512_and_si512(_mm512_srli_epi16(kind, 2), Filled(0x03));
        const Mask marked = owners & mapped & _mm512_test_epi8_mask(kind, Filled(V::kMarkBits));
        const Z o3 = _mm512_mask_mov_epi8(empty, marked, Filled(0xEF));
        const Z o4 = _mm512_mask_mov_epi8(empty, marked, Filled(0xBE));
        const Z o5 = _mm512_mask_mov_epi8(empty, marked, _mm512_add_epi8(mark, Filled(0x9D)));
        for (int output = 0; output < 2; ++output) {
            // Each place is empty in all parts but its owner's: merged by
            // an AND of the three.
            o = StorePlaces(o, _mm512_ternarylogic_epi64(
                                   _mm512_permutex2var_epi8(o0, t.index[output][0], o1),
                                   _mm512_permutex2var_epi8(o2, t.index[output][1], o3),
                                   _mm512_permutex2var_epi8(o4, t.index[output][2], o5), 0x80));
        }
    }
    p += next;
    return o;
}

// Maps the characters that start before `limit` a window at a time
// (byte_vectors_64::MapByWindows, `oneByOne` as there).
template <int kSlots, bool kAsciiStays, class OneByOne>
[[BYTE_VECTORS_64_TARGET]] unsigned char*
MapWindows(const Utf8FormVectors& vectors, const unsigned char*& from, const unsigned char* limit,
           unsigned char* o, OneByOne oneByOne) {
    // A window reads 66 bytes; a block leaves 7 readable after its limit.
    return MapByWindows<MapWindow<kSlots, kAsciiStays>>(TablesOf<kSlots>(vectors), from, limit, o,
                                                        oneByOne);
}

} // namespace utf8_form_windows

#endif
