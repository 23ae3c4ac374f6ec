#include "text/text_mapping.h"

#include "text/mapping_table.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

namespace {

using namespace mapping_table;
using ascii_words::ShiftAscii;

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
// grows by at most one byte per source byte; each store writes 4 bytes (8 in
// an ASCII run, which stops 8 bytes before the block's end).
constexpr std::size_t kBlockResult = 2 * (kBlock + 3) + 4;

void StoreEntry(std::uint32_t entry, unsigned char* out) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, &entry, 4);
    } else {
        out[0] = static_cast<unsigned char>(entry);
        out[1] = static_cast<unsigned char>(entry >> 8);
        out[2] = static_cast<unsigned char>(entry >> 16);
    }
}

// Maps the ASCII run that starts at p, 8 bytes at a time while 8 are left
// in the block, without a test per byte (by the table, or shifted).
template <AsciiForm kAscii>
std::size_t MapAsciiWords(const MappingTable& table, const unsigned char*& p,
                          const unsigned char* blockEnd, unsigned char* result) {
    unsigned char* o = result;
    ascii_words::MapAsciiRun(p, blockEnd, o, [&table](std::uint64_t word) {
        if constexpr (kAscii == AsciiForm::OneByte) {
            unsigned char bytes[8];
            std::memcpy(bytes, &word, 8);
            for (unsigned char& byte : bytes)
                byte = table.asciiBytes[byte];
            std::memcpy(&word, bytes, 8);
        } else if constexpr (kAscii == AsciiForm::Shifted) {
            word = ShiftAscii(table.asciiShift, word);
        }
        return word;
    });
    return static_cast<std::size_t>(o - result);
}

// Maps the ASCII run that starts at p byte by byte through the entries: for
// tables that widen it.
std::size_t MapAsciiEntries(const MappingTable& table, const unsigned char*& p,
                            const unsigned char* blockEnd, unsigned char* result) {
    std::size_t made = 0;
    do {
        std::uint32_t entry = table.entries[*p];
        StoreEntry(entry, result + made);
        made += Length(entry);
        ++p;
    } while (p < blockEnd && *p < 0x80);
    return made;
}

// 1 when a voiced or semi-voiced mark of either width starts at q (ﾞ ﾟ ゛ ゜),
// without a branch. Reads two bytes.
unsigned MarkFollows(const unsigned char* q) {
    unsigned pair = q[0] | static_cast<unsigned>(q[1]) << 8;
    return static_cast<unsigned>((pair & 0xFE) == kHalfVoicedMark) |
           static_cast<unsigned>((pair | 0x100) == (kMarkLead | kSemiVoicedMarkTrail << 8));
}

// Maps the characters that start in [p, blockEnd) into `result` with
// unconditional stores and no capacity checks; ASCII runs go through the
// fast path of the table's ASCII form. Needs 4 bytes after each character's
// start. Returns the bytes made; advances p. Only tables that widen join
// marks (kJoins).
template <AsciiForm kAscii, bool kJoins>
std::size_t MapBlock(const MappingTable& table, const unsigned char*& p,
                     const unsigned char* blockEnd, const unsigned char* end,
                     unsigned char* result) {
    std::size_t made = 0;
    const unsigned char* const last = std::min(blockEnd, end - 3);
    while (p < last) {
        if (p[0] < 0x80) {
            if constexpr (kAscii == AsciiForm::Other) {
                made += MapAsciiEntries(table, p, blockEnd, result + made);
                continue;
            } else if (blockEnd - p >= 8) {
                made += MapAsciiWords<kAscii>(table, p, blockEnd, result + made);
                continue;
            }
        }
        unsigned slot = cp932::kLeadSlot[p[0]];
        std::size_t index = slot * 256 + p[1];
        std::uint32_t entry = table.entries[index];
        std::size_t step = 2;
        // A branch, which the processor predicts along runs of one- or
        // two-byte characters: choosing without one was measured slower, as
        // the next character then waits for this one's loads.
        if (slot == 0 || Length(entry) == 0) {
            index = p[0];
            entry = table.entries[index];
            step = 1;
        }
        // Half the kana may join a mark, so only one followed by a mark branches.
        if constexpr (kJoins) {
            if ((static_cast<unsigned>((entry & kJoinsMark) != 0) & MarkFollows(p + step)) != 0)
                entry = JoinedOrSame(table, entry, index, Cp932MarkAt(p + step, end), step);
        }
        StoreEntry(entry, result + made);
        made += Length(entry);
        p += step;
    }
    return made;
}

// The driver: each block is mapped by `Block` with
// unconditional stores, into a scratch area that is copied out while it
// fits; the block that would overflow, and the last bytes of the text (fewer
// than `kLookahead`), go through `Run`, one character at a time with exact
// writes. A block maps straight into the destination when its result fits
// with room to spare and enough text follows it: the stores past its result
// (up to 8 bytes) are then overwritten by what follows, so nothing is left
// after the last mapped byte.
template <std::ptrdiff_t kLookahead, std::size_t kScratch, auto Block, auto Run>
MappingStep MapInBlocks(const MappingTable& table, const unsigned char* in, std::size_t size,
                        unsigned char* out, std::size_t capacity, bool final) {
    const unsigned char* p = in;
    const unsigned char* const end = in + size;
    std::size_t written = 0;
    unsigned char scratch[kScratch];
    while (end - p >= kLookahead) {
        const unsigned char* blockStart = p;
        bool direct =
            capacity - written >= kScratch + 16 && static_cast<std::size_t>(end - p) >= 2 * kBlock;
        unsigned char* result = direct ? out + written : scratch;
        std::size_t made = Block(table, p, p + std::min<std::size_t>(kBlock, end - p), end, result);
        if (made > capacity - written) {
            // Find exactly where it stops fitting.
            MappingStep rest =
                Run(table, blockStart, end - blockStart, out + written, capacity - written, final);
            return {static_cast<std::size_t>(blockStart - in) + rest.consumed,
                    written + rest.written, rest.fits};
        }
        if (!direct)
            std::memcpy(out + written, result, made);
        written += made;
    }
    MappingStep tail = Run(table, p, end - p, out + written, capacity - written, final);
    return {static_cast<std::size_t>(p - in) + tail.consumed, written + tail.written, tail.fits};
}

const unsigned char* Bytes(std::string_view text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

template <AsciiForm kAscii, bool kJoins>
MappingStep MapCp932As(const MappingTable& table, std::string_view source, unsigned char* out,
                       std::size_t capacity, bool final) {
    return MapInBlocks<4, kBlockResult, MapBlock<kAscii, kJoins>, RunCp932<true>>(
        table, Bytes(source), source.size(), out, capacity, final);
}

} // namespace

MappingStep MapCp932(const MappingRules& rules, std::string_view source, char* dest,
                     std::size_t capacity, bool final) {
    const MappingTable& table = TableFor(rules);
    auto* out = reinterpret_cast<unsigned char*>(dest);
    switch (table.asciiForm) {
    case AsciiForm::Same:
        return MapCp932As<AsciiForm::Same, false>(table, source, out, capacity, final);
    case AsciiForm::Shifted:
        // The shift is worked out for little-endian words.
        if constexpr (std::endian::native == std::endian::little)
            return MapCp932As<AsciiForm::Shifted, false>(table, source, out, capacity, final);
        [[fallthrough]];
    case AsciiForm::OneByte:
        return MapCp932As<AsciiForm::OneByte, false>(table, source, out, capacity, final);
    case AsciiForm::Other:
        break;
    }
    return MapCp932As<AsciiForm::Other, true>(table, source, out, capacity, final);
}

MappingStep MapCp932Reference(const MappingRules& rules, std::string_view source, char* dest,
                              std::size_t capacity, bool final) {
    return RunCp932<true>(TableFor(rules), Bytes(source), source.size(),
                          reinterpret_cast<unsigned char*>(dest), capacity, final);
}

std::size_t MappedCp932Size(const MappingRules& rules, std::string_view source) {
    return RunCp932<false>(TableFor(rules), Bytes(source), source.size(), nullptr, 0, true).written;
}
