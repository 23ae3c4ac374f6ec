#pragma once

// 32 bytes at a time with AVX2, for the engines' walks of rules that change
// no character's length. Built for any x86-64 processor: the functions carry
// their own target, and the engines call them only when the processor has
// AVX2.
#if defined(__x86_64__)

#include "text/ascii_words.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <immintrin.h>

#define BYTE_VECTORS_INLINE [[gnu::target("avx2"), gnu::always_inline]] inline

namespace byte_vectors {

// True when the processor has AVX2 and the walks are allowed (AllowVectorWalks).
bool Usable();

// True when all walks are allowed and the processor also looks up 64 bytes
// in a table of 128 with one instruction (AVX-512 VBMI), packs bytes by a
// mask (AVX-512 VBMI2) and spreads bits by one (BMI2).
bool FormLookupsUsable();

using V = __m256i;

BYTE_VECTORS_INLINE V Load(const unsigned char* p) {
    return _mm256_loadu_si256(reinterpret_cast<const V*>(p));
}

BYTE_VECTORS_INLINE void Store(unsigned char* p, V x) {
    _mm256_storeu_si256(reinterpret_cast<V*>(p), x);
}

// `byte` in every place.
BYTE_VECTORS_INLINE V Filled(std::uint8_t byte) {
    return _mm256_set1_epi8(static_cast<char>(byte));
}

// A range of bytes as its first and its width (last - first), unsigned.
struct ByteRange {
    V first, width;
};

BYTE_VECTORS_INLINE ByteRange RangeOf(std::uint8_t first, std::uint8_t last) {
    return {Filled(first), Filled(static_cast<std::uint8_t>(last - first))};
}

// All ones in each byte within the range.
BYTE_VECTORS_INLINE V Within(V x, ByteRange range) {
    V above = _mm256_sub_epi8(x, range.first);
    return _mm256_cmpeq_epi8(_mm256_min_epu8(above, range.width), above);
}

// A case rule's shift of ASCII letters (ascii_words::AsciiShift).
struct ByteShift {
    ByteRange moving;
    V raise, lower;
};

BYTE_VECTORS_INLINE ByteShift ByteShiftOf(const ascii_words::AsciiShift& shift) {
    return {RangeOf(shift.first, shift.last), Filled(shift.raise), Filled(shift.lower)};
}

// Each byte in the shift's range moved by it.
BYTE_VECTORS_INLINE V Shift(V x, const ByteShift& shift) {
    V moving = Within(x, shift.moving);
    return _mm256_sub_epi8(_mm256_add_epi8(x, _mm256_and_si256(moving, shift.raise)),
                           _mm256_and_si256(moving, shift.lower));
}

// A set of bytes from 0x80 on, by nibble, from the 16 bytes that
// high_byte_set builds.
struct HighByteSet {
    V lowNibbles, highNibbles;
};

BYTE_VECTORS_INLINE HighByteSet HighByteSetOf(const std::uint8_t* lowNibbles) {
    return {
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(lowNibbles))),
        _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 4, 8, 16, 32, 64, -128, 0, 0, 0, 0, 0, 0, 0,
                         0, 1, 2, 4, 8, 16, 32, 64, -128)};
}

// All ones in each byte in the set.
BYTE_VECTORS_INLINE V InSet(V x, const HighByteSet& set) {
    const V nibble = Filled(0x0F);
    V bits = _mm256_and_si256(
        _mm256_shuffle_epi8(set.lowNibbles, _mm256_and_si256(x, nibble)),
        _mm256_shuffle_epi8(set.highNibbles, _mm256_and_si256(_mm256_srli_epi16(x, 4), nibble)));
    return _mm256_xor_si256(_mm256_cmpeq_epi8(bits, _mm256_setzero_si256()), Filled(0xFF));
}

// Bit i for byte i: its top bit.
BYTE_VECTORS_INLINE std::uint32_t MaskOf(V x) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(x));
}

// Each byte moved n places on, to the higher addresses, after n zeros.
template <int n> BYTE_VECTORS_INLINE V On(V x) {
    return _mm256_alignr_epi8(x, _mm256_permute2x128_si256(x, x, 0x08), 16 - n);
}

// When a walk of windows gives a window to the walk of one character at a
// time: when the first character the window cannot map is within its first
// kFewestMapped bytes. After kMostMisses such windows in a row, a stretch of
// kMissedStretch bytes goes one character at a time: text dense with such
// characters then maps about as fast as without the windows.
class TWindowMisses {
public:
    static constexpr std::uint32_t kFewestMapped = 8;

    // The bytes, of `left`, that the walk of one character at a time takes:
    // `through` (those through the characters the window could not map)
    // unless too many windows in a row missed.
    std::ptrdiff_t Missed(std::ptrdiff_t left, std::ptrdiff_t through) {
        std::ptrdiff_t stretch = ++FMisses < kMostMisses ? through : kMissedStretch;
        if (FMisses == kMostMisses)
            FMisses = 0;
        return std::min(stretch, left);
    }

    void Mapped() { FMisses = 0; }

private:
    static constexpr unsigned kMostMisses = 4;
    static constexpr std::ptrdiff_t kMissedStretch = 256;
    unsigned FMisses = 0; // windows in a row that went one character at a time
};

} // namespace byte_vectors

#endif
