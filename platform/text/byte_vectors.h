#pragma once

// 32 bytes at a time with AVX2, for the engines' walks of rules that change
// no character's length. Built for any x86-64 processor: the functions carry
// their own target, and the engines call them only when the processor has
// AVX2.
#if defined(__x86_64__)

#include "text/ascii_words.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <immintrin.h>

#define BYTE_VECTORS_INLINE [[gnu::target("avx2"), gnu::always_inline]] inline

namespace byte_vectors {

// True when the processor has AVX2 and the walks are allowed (AllowVectorWalks).
bool Usable();

// True when the walks are allowed and the processor also looks up 32 bytes
// in a table of 64 with one instruction (AVX-512 VBMI, on 32-byte vectors)
// and spreads bits by a mask (BMI2).
bool TableLookupsUsable();

// True when the table lookups are usable and the processor also has them on
// 64-byte vectors and packs bytes by a mask (AVX-512 VBMI2).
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

// Of 8 bytes, the shuffle that packs those whose bit is set in a byte to
// the front, in order.
inline constexpr auto kPackBytes = [] {
    std::array<std::array<std::int8_t, 8>, 256> packs{};
    for (int kept = 0; kept < 256; ++kept) {
        int packed = 0;
        for (int byte = 0; byte < 8; ++byte) {
            if ((kept >> byte & 1) != 0)
                packs[kept][packed++] = static_cast<std::int8_t>(byte);
        }
        for (int i = packed; i < 8; ++i)
            packs[kept][i] = -128;
    }
    return packs;
}();

// Stores the bytes of `bytes` whose bits are set in `kept` (bit i for byte
// i), packed, 8 at a time: at most 7 bytes go past them, which the next
// store covers. Returns the new end.
BYTE_VECTORS_INLINE unsigned char* StoreKept(unsigned char* o, __m128i bytes, unsigned kept) {
    for (int half = 0; half < 2; ++half) {
        unsigned these = kept >> (8 * half) & 0xFF;
        if (these == 0)
            continue;
        std::uint64_t pack;
        std::memcpy(&pack, kPackBytes[these].data(), 8);
        // The indices of the high half's bytes are 8 more; a cleared place stays cleared.
        pack += half == 0 ? 0 : 0x0808080808080808;
        auto packed = static_cast<std::uint64_t>(_mm_cvtsi128_si64(
            _mm_shuffle_epi8(bytes, _mm_cvtsi64_si128(static_cast<long long>(pack)))));
        std::memcpy(o, &packed, 8);
        o += std::popcount(these);
    }
    return o;
}

#define BYTE_LOOKUPS_INLINE                                                                        \
    [[gnu::target("avx2,bmi2,avx512f,avx512bw,avx512vl,avx512vbmi"), gnu::always_inline]] inline

// A table of 256 bytes, held in eight vectors, looked up 32 bytes at a time.
struct ByteTable {
    V part[8];
};

BYTE_LOOKUPS_INLINE ByteTable ByteTableOf(const std::uint8_t* table) {
    ByteTable t;
    for (int i = 0; i < 8; ++i)
        t.part[i] = Load(table + 32 * i);
    return t;
}

// Each byte's entry in the table.
BYTE_LOOKUPS_INLINE V LookUp(const ByteTable& t, V bytes) {
    V quarter[4];
    for (int i = 0; i < 4; ++i)
        quarter[i] = _mm256_permutex2var_epi8(t.part[2 * i], bytes, t.part[2 * i + 1]);
    __mmask32 bit6 = _mm256_test_epi8_mask(bytes, Filled(0x40));
    __mmask32 bit7 = _mm256_movepi8_mask(bytes);
    return _mm256_mask_blend_epi8(bit7, _mm256_mask_blend_epi8(bit6, quarter[0], quarter[1]),
                                  _mm256_mask_blend_epi8(bit6, quarter[2], quarter[3]));
}

// Each byte's entry in a table of 64 by its low six bits.
BYTE_LOOKUPS_INLINE V LookUp64(const V* table, V bytes) {
    return _mm256_permutex2var_epi8(table[0], bytes, table[1]);
}

// Stores the bytes of `a` and `b` taken in turn (a's first, b's first, a's
// second, ...), those whose bits are set in `keptA` and `keptB`, packed:
// at most 7 bytes go past them. Returns the new end.
BYTE_LOOKUPS_INLINE unsigned char* StoreKeptInTurn(unsigned char* o, V a, V b, std::uint32_t keptA,
                                                   std::uint32_t keptB) {
    std::uint64_t kept =
        _pdep_u64(keptA, 0x5555555555555555) | _pdep_u64(keptB, 0xAAAAAAAAAAAAAAAA);
    V front = _mm256_unpacklo_epi8(a, b); // the first 8 of each half in turn
    V back = _mm256_unpackhi_epi8(a, b);
    o = StoreKept(o, _mm256_castsi256_si128(front), static_cast<unsigned>(kept & 0xFFFF));
    o = StoreKept(o, _mm256_castsi256_si128(back), static_cast<unsigned>(kept >> 16 & 0xFFFF));
    o = StoreKept(o, _mm256_extracti128_si256(front, 1),
                  static_cast<unsigned>(kept >> 32 & 0xFFFF));
    return StoreKept(o, _mm256_extracti128_si256(back, 1), static_cast<unsigned>(kept >> 48));
}

// When a walk of 32-byte windows gives a window to the walk of one character
// at a time: when the first character the window cannot map is within its
// first kFewestMapped bytes. After kMostMisses such windows in a row, a
// stretch of kMissedStretch bytes goes one character at a time: text dense
// with such characters then maps about as fast as without the windows.
class TWindowMisses {
public:
    static constexpr std::uint32_t kFewestMapped = 8;

    // The bytes, of `left`, that the walk of one character at a time takes.
    std::ptrdiff_t Missed(std::ptrdiff_t left) {
        std::ptrdiff_t stretch = ++FMisses < kMostMisses ? 32 : kMissedStretch;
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
