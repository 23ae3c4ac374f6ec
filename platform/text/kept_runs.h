#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Runs of characters that a table's rules leave as they are (kanji, most
// signs, and ASCII where the rules keep it), found by looking at bytes
// rather than mapping characters, and copied as a block. Each engine works
// out, when it builds a table, which bytes can only belong to such
// characters.
namespace kept_runs {

// The end of the run of bytes from p, up to `limit`, that `kept` marks
// (nonzero): eight at a time while eight are left before the limit, then
// one at a time. For UTF-8, where every byte of a character no rule
// changes is marked, and so are the bytes that follow a lead byte.
[[gnu::always_inline]] inline const unsigned char*
EndOfKeptBytes(const std::uint8_t* kept, const unsigned char* p, const unsigned char* limit) {
    while (limit - p >= 8 && (kept[p[0]] & kept[p[1]] & kept[p[2]] & kept[p[3]] & kept[p[4]] &
                              kept[p[5]] & kept[p[6]] & kept[p[7]]) != 0)
        p += 8;
    while (p < limit && kept[*p] != 0)
        ++p;
    return p;
}

// The marks of a CP932 table's bytes: a byte on its own that stays, a lead
// byte whose every pair stays, and a byte that can follow a lead byte.
inline constexpr std::uint8_t kKeptSingle = 1;
inline constexpr std::uint8_t kKeptLead = 2;
inline constexpr std::uint8_t kTrail = 4;

// The end of the run of CP932 characters from p that start before `limit`
// and stay: eight single bytes or four pairs at once (ASCII, kanji), else a
// character at a time. Reads up to one byte past `limit`.
[[gnu::always_inline]] inline const unsigned char*
EndOfKeptCp932(const std::uint8_t* kept, const unsigned char* p, const unsigned char* limit) {
    static_assert(kTrail >> 1 == kKeptLead);
    while (p < limit) {
        if (limit - p >= 8) {
            unsigned even = kept[p[0]] & kept[p[2]] & kept[p[4]] & kept[p[6]];
            unsigned odd = kept[p[1]] & kept[p[3]] & kept[p[5]] & kept[p[7]];
            if ((even & odd & kKeptSingle) != 0 || (even & odd >> 1 & kKeptLead) != 0) {
                p += 8;
                continue;
            }
        }
        unsigned first = kept[p[0]];
        if (first & kKeptSingle)
            ++p;
        else if ((first & kKeptLead) != 0 && (kept[p[1]] & kTrail) != 0)
            p += 2;
        else
            break;
    }
    return p;
}

// Copies n bytes exactly, without a call for the short runs between
// changed characters.
[[gnu::always_inline]] inline void Copy(unsigned char* o, const unsigned char* p, std::size_t n) {
    if (n >= 8) {
        for (; n >= 8; n -= 8, p += 8, o += 8)
            std::memcpy(o, p, 8);
        if (n > 0)
            std::memcpy(o + n - 8, p + n - 8, 8);
        return;
    }
    if (n >= 4) {
        std::memcpy(o, p, 4);
        std::memcpy(o + n - 4, p + n - 4, 4);
    } else if (n > 0) {
        o[0] = p[0];
        o[n / 2] = p[n / 2];
        o[n - 1] = p[n - 1];
    }
}

} // namespace kept_runs
