#include "text/text_mapping.h"

#include "text/mapping_table.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

namespace {

using namespace mapping_table;

enum Mark { kNoMark = -1, kVoiced = 0, kSemiVoiced = 1 };

struct MarkAt {
    int mark = kNoMark;
    std::size_t length = 0;
};

MarkAt Cp932MarkAt(const unsigned char* q, const unsigned char* end) {
    if (q == end)
        return {};
    if (*q == kHalfVoicedMark)
        return {kVoiced, 1};
    if (*q == kHalfSemiVoicedMark)
        return {kSemiVoiced, 1};
    if (*q == kMarkLead && end - q >= 2) {
        if (q[1] == kVoicedMarkTrail)
            return {kVoiced, 2};
        if (q[1] == kSemiVoicedMarkTrail)
            return {kSemiVoiced, 2};
    }
    return {};
}

// The form of the character at `index` when the mark after it may join it.
std::uint32_t JoinedOrSame(const MappingTable& table, std::uint32_t entry, std::size_t index,
                           MarkAt mark, std::size_t& step) {
    if (mark.mark == kNoMark)
        return entry;
    std::uint32_t joined = table.joined[JoinSlot(index)][mark.mark];
    if (joined == 0)
        return entry;
    step += mark.length;
    return joined;
}

// One character at a time with exact writes: for counting, for the last few
// bytes of a text and for a block that would overflow the capacity.
template <bool kWrite>
MappingStep RunCp932(const MappingTable& table, const unsigned char* in, std::size_t size,
                     unsigned char* out, std::size_t capacity, bool final) {
    const unsigned char* p = in;
    const unsigned char* const end = in + size;
    std::size_t written = 0;
    while (p < end) {
        std::size_t index = *p;
        std::size_t step = 1;
        std::uint32_t entry = table.entries[index];
        if (unsigned slot = cp932::kLeadSlot[*p]; slot != 0) {
            if (p + 1 == end) {
                if (!final)
                    break;
            } else if (std::uint32_t pair = table.entries[slot * 256 + p[1]]; Length(pair) != 0) {
                index = slot * 256 + p[1];
                entry = pair;
                step = 2;
            }
        }
        if (entry & kJoinsMark) {
            if (!final && end - (p + step) < 2)
                break;
            entry = JoinedOrSame(table, entry, index, Cp932MarkAt(p + step, end), step);
        }
        unsigned length = Length(entry);
        if constexpr (kWrite) {
            if (length > capacity - written)
                return {static_cast<std::size_t>(p - in), written, false};
            unsigned char* o = out + written;
            o[0] = static_cast<unsigned char>(entry);
            if (length > 1) {
                o[1] = static_cast<unsigned char>(entry >> 8);
                if (length > 2)
                    o[2] = static_cast<unsigned char>(entry >> 16);
            }
        }
        written += length;
        p += step;
    }
    return {static_cast<std::size_t>(p - in), written, true};
}

constexpr std::size_t kBlock = 512;
// A character read near a block's end may reach 3 bytes past it, and a form
// grows by at most one byte per source byte; each store writes 4 bytes.
constexpr std::size_t kBlockResult = 2 * (kBlock + 3) + 4;

// Maps the characters that start in [p, blockEnd) into `result` with
// unconditional 4-byte stores and no capacity checks, so that mixed one- and
// two-byte text costs no unpredictable branches. Needs 4 bytes after each
// character's start. Returns the bytes made; advances p.
std::size_t MapBlock(const MappingTable& table, const unsigned char*& p,
                     const unsigned char* blockEnd, const unsigned char* end,
                     unsigned char* result) {
    std::size_t made = 0;
    while (p < blockEnd && end - p >= 4) {
        unsigned slot = cp932::kLeadSlot[p[0]];
        std::size_t pairIndex = slot * 256 + p[1];
        std::uint32_t pair = table.entries[pairIndex];
        bool two = slot != 0 && Length(pair) != 0;
        std::uint32_t entry = two ? pair : table.entries[p[0]];
        std::size_t step = 1 + static_cast<std::size_t>(two);
        if (entry & kJoinsMark) {
            std::size_t index = two ? pairIndex : p[0];
            entry = JoinedOrSame(table, entry, index, Cp932MarkAt(p + step, end), step);
        }
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(result + made, &entry, 4);
        } else {
            result[made] = static_cast<unsigned char>(entry);
            result[made + 1] = static_cast<unsigned char>(entry >> 8);
            result[made + 2] = static_cast<unsigned char>(entry >> 16);
        }
        made += Length(entry);
        p += step;
    }
    return made;
}

// The driver: each block is mapped by `Block` into a
// scratch area with unconditional stores and copied out while it fits; the
// block that would overflow, and the last bytes of the text (fewer than
// `kLookahead`), go through `Run`, one character at a time with exact writes.
template <std::ptrdiff_t kLookahead, std::size_t kScratch, auto Block, auto Run>
MappingStep MapInBlocks(const MappingTable& table, const unsigned char* in, std::size_t size,
                        unsigned char* out, std::size_t capacity, bool final) {
    const unsigned char* p = in;
    const unsigned char* const end = in + size;
    std::size_t written = 0;
    unsigned char result[kScratch];
    while (end - p >= kLookahead) {
        const unsigned char* blockStart = p;
        std::size_t made = Block(table, p, p + std::min<std::size_t>(kBlock, end - p), end, result);
        if (made > capacity - written) {
            // Find exactly where it stops fitting.
            MappingStep rest =
                Run(table, blockStart, end - blockStart, out + written, capacity - written, final);
            return {static_cast<std::size_t>(blockStart - in) + rest.consumed,
                    written + rest.written, rest.fits};
        }
        std::memcpy(out + written, result, made);
        written += made;
    }
    MappingStep tail = Run(table, p, end - p, out + written, capacity - written, final);
    return {static_cast<std::size_t>(p - in) + tail.consumed, written + tail.written, tail.fits};
}

const unsigned char* Bytes(std::string_view text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

} // namespace

MappingStep MapCp932(const MappingRules& rules, std::string_view source, char* dest,
                     std::size_t capacity, bool final) {
    return MapInBlocks<4, kBlockResult, MapBlock, RunCp932<true>>(
        TableFor(rules), Bytes(source), source.size(), reinterpret_cast<unsigned char*>(dest),
        capacity, final);
}

MappingStep MapCp932Reference(const MappingRules& rules, std::string_view source, char* dest,
                              std::size_t capacity, bool final) {
    return RunCp932<true>(TableFor(rules), Bytes(source), source.size(),
                          reinterpret_cast<unsigned char*>(dest), capacity, final);
}

std::size_t MappedCp932Size(const MappingRules& rules, std::string_view source) {
    return RunCp932<false>(TableFor(rules), Bytes(source), source.size(), nullptr, 0, true).written;
}
