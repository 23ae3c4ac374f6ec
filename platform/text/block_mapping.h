#pragma once

#include "text/text_mapping.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

// The driver of both engines' fast paths: the text goes block by block
// through `Block`, which maps the characters that start before a block's
// limit with unconditional stores and no capacity checks, and its last bytes
// through `Run`, one character at a time with exact writes.
namespace block_mapping {

inline const unsigned char* Bytes(std::string_view text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

// Block: unsigned char* (const Table&, const unsigned char*& p,
//                        const unsigned char* limit, unsigned char* o)
//   maps the characters from p that start before `limit` into o; advances p
//   and returns the end of what it made.
// Run: MappingStep (const Table&, const unsigned char* in, std::size_t size,
//                   unsigned char* out, std::size_t capacity, bool final)
// kReach: the bytes a character may read from its start, which a block's
// limit leaves before the end of the text. kScratch: the most a block may
// store, its result and what its last store writes past it (up to 8 bytes).
//
// A block maps straight into the destination when there is room for
// kScratch bytes more and enough text follows it for later writes to cover
// what its last store wrote past its result: each character (a kana joined
// with its mark at most 6 bytes) makes at least one byte, and fewer than
// 8 bytes of text are ever held back for a next piece. Otherwise it maps into
// a scratch area, copied out while it fits; the block that would overflow the
// capacity goes through Run to find exactly where it stops fitting.
template <std::size_t kBlock, std::ptrdiff_t kReach, std::size_t kScratch, auto Block, auto Run,
          class Table>
MappingStep MapInBlocks(const Table& table, std::string_view source, unsigned char* out,
                        std::size_t capacity, bool final) {
    // A block's last store may write up to 7 bytes past its result. It goes
    // straight into the destination only when what comes after it is sure
    // to overwrite those bytes:
    // - kTrailing bytes of text after its limit: the block reads at most
    //   kReach - 1 <= 7 of them, fewer than 8 are held back for a next piece,
    //   and each further character, of at most 6 bytes, makes at least one
    //   byte: (64 - 7 - 7) / 6 = 8 bytes or more are made after the block;
    // - room for kScratch + kAfter bytes: the block's result with its stray
    //   bytes (kScratch), then those 8 bytes made after it (kAfter, with
    //   room to spare), so that the capacity does not stop them first.
    constexpr std::ptrdiff_t kTrailing = 64;
    constexpr std::size_t kAfter = 16;
    const unsigned char* const in = Bytes(source);
    const unsigned char* p = in;
    const unsigned char* const end = in + source.size();
    std::size_t written = 0;
    unsigned char scratch[kScratch];
    while (end - p >= kReach) {
        const unsigned char* blockStart = p;
        const unsigned char* limit =
            p + std::min<std::size_t>(kBlock, static_cast<std::size_t>(end - p - (kReach - 1)));
        if (end - limit >= kTrailing && capacity - written >= kScratch + kAfter) {
            unsigned char* o = out + written;
            written += static_cast<std::size_t>(Block(table, p, limit, o) - o);
            continue;
        }
        auto made = static_cast<std::size_t>(Block(table, p, limit, scratch) - scratch);
        if (made > capacity - written) {
            MappingStep rest = Run(table, blockStart, static_cast<std::size_t>(end - blockStart),
                                   out + written, capacity - written, final);
            return {static_cast<std::size_t>(blockStart - in) + rest.consumed,
                    written + rest.written, rest.fits};
        }
        std::memcpy(out + written, scratch, made);
        written += made;
    }
    MappingStep tail =
        Run(table, p, static_cast<std::size_t>(end - p), out + written, capacity - written, final);
    return {static_cast<std::size_t>(p - in) + tail.consumed, written + tail.written, tail.fits};
}

} // namespace block_mapping
