#pragma once

// 64 bytes at a time with AVX-512 (VBMI and VBMI2), for the engines' walks
// that look up each character's form in tables. Built for any x86-64
// processor: the functions carry their own target, and the engines call them
// only when byte_vectors::FormLookupsUsable().
#if defined(__x86_64__)

#include "text/byte_vectors.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <immintrin.h>

#define BYTE_VECTORS_64_TARGET                                                                     \
    gnu::target("avx2,bmi2,avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2")
#define BYTE_VECTORS_64_INLINE [[BYTE_VECTORS_64_TARGET, gnu::always_inline]] inline

namespace byte_vectors_64 {

using Z = __m512i;
using Mask = __mmask64;

BYTE_VECTORS_64_INLINE Z Load(const void* p) {
    return _mm512_loadu_si512(p);
}

BYTE_VECTORS_64_INLINE Z Filled(std::uint8_t byte) {
    Z filled = _mm512_set1_epi8(static_cast<char>(byte));
    // Hidden from the compiler, which then makes it once and keeps it, in a
    // register or on the stack, instead of broadcasting it again at each use
    // (two instructions, one on the port that the lookups need).
    asm("" : "+v"(filled));
    return filled;
}

BYTE_VECTORS_64_INLINE Mask Equal(Z x, std::uint8_t byte) {
    return _mm512_cmpeq_epi8_mask(x, Filled(byte));
}

// The bytes from `first` to `last`.
BYTE_VECTORS_64_INLINE Mask Within(Z x, std::uint8_t first, std::uint8_t last) {
    return _mm512_cmple_epu8_mask(_mm512_sub_epi8(x, Filled(first)),
                                  Filled(static_cast<std::uint8_t>(last - first)));
}

// A table of 128 or 256 bytes, looked up 64 bytes at a time.
struct Table128 {
    Z part[2];
};
struct Table256 {
    Table128 half[2];
};

BYTE_VECTORS_64_INLINE Table128 Table128Of(const std::uint8_t* table) {
    return {{Load(table), Load(table + 64)}};
}

BYTE_VECTORS_64_INLINE Table256 Table256Of(const std::uint8_t* table) {
    return {{Table128Of(table), Table128Of(table + 128)}};
}

// Each byte's entry by its low seven bits.
BYTE_VECTORS_64_INLINE Z LookUp(const Table128& t, Z index) {
    return _mm512_permutex2var_epi8(t.part[0], index, t.part[1]);
}

BYTE_VECTORS_64_INLINE Z LookUp(const Table256& t, Z index) {
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(index), LookUp(t.half[0], index),
                                  LookUp(t.half[1], index));
}

// 16 bytes repeated in each quarter, for lookups by a nibble.
BYTE_VECTORS_64_INLINE Z Nibbles(const std::array<std::uint8_t, 16>& bytes) {
    // (The zero-masked broadcasts: the plain ones start from an undefined
    // vector, which the compiler takes for an uninitialized one.)
    return _mm512_maskz_broadcast_i32x4(
        0xFFFF, _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data())));
}

// Bytes in a set of lead bytes (byte_vectors::HighByteSet), 64 at a time.
BYTE_VECTORS_64_INLINE Mask InSet(Z x, const byte_vectors::HighByteSet& set) {
    const Z lowNibbles = _mm512_maskz_broadcast_i64x4(0xFF, set.lowNibbles);
    const Z highNibbles = _mm512_maskz_broadcast_i64x4(0xFF, set.highNibbles);
    const Z nibble = Filled(0x0F);
    return _mm512_test_epi8_mask(
        _mm512_shuffle_epi8(lowNibbles, _mm512_and_si512(x, nibble)),
        _mm512_shuffle_epi8(highNibbles, _mm512_and_si512(_mm512_srli_epi16(x, 4), nibble)));
}

// Maps the characters that start before `limit` a window of 64 bytes at a
// time while a window is left, and moves `from` past them. `kMapWindow`
// (unsigned char* (const Tables&, const unsigned char*& p, unsigned char* o,
// std::ptrdiff_t& walkedTo)) maps a window from p and moves p on, or returns
// nullptr with `walkedTo` the bytes that `oneByOne` (unsigned char* (const
// unsigned char*& p, const unsigned char* limit, unsigned char* o), which
// maps the characters from p that start before limit) is to take instead;
// oneByOne also takes the last bytes. A window may read a few bytes past its
// 64, which the caller leaves readable after `limit`.
template <auto kMapWindow, class Tables, class OneByOne>
BYTE_VECTORS_64_INLINE unsigned char* MapByWindows(const Tables& t, const unsigned char*& from,
                                                   const unsigned char* limit, unsigned char* o,
                                                   OneByOne oneByOne) {
    constexpr std::ptrdiff_t kWindow = 64;
    byte_vectors::TWindowMisses misses;
    const unsigned char* p = from;
    while (limit - p >= kWindow) {
        std::ptrdiff_t walkedTo = 0;
        if (unsigned char* made = kMapWindow(t, p, o, walkedTo)) {
            o = made;
            misses.Mapped();
            continue;
        }
        o = oneByOne(p, p + misses.Missed(limit - p, walkedTo), o);
    }
    o = oneByOne(p, limit, o);
    from = p;
    return o;
}

} // namespace byte_vectors_64

#endif
