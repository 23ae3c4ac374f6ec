#include "text/text_mapping.h"

#include "text/block_mapping.h"
#include "text/cp932_engine_table.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

namespace {

using namespace cp932_engine_table;
using ascii_words::AsciiForm;
using ascii_words::ShiftAscii;
using block_mapping::Bytes;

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
// Each character reads up to 4 bytes from its start.
constexpr std::ptrdiff_t kReach = 4;
// A block's characters take at most kBlock + 3 bytes, a form grows by at
// most one byte per source byte, and each store writes 4 bytes (8 in an ASCII
// run, whose forms are no longer than its bytes).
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

// Maps the ASCII run that starts at p, 8 bytes at a time while 8 can be
// read, without a test per byte (by the table, or shifted).
template <AsciiForm kAscii>
unsigned char* MapAsciiWords(const MappingTable& table, const unsigned char*& p,
                             const unsigned char* readEnd, unsigned char* o) {
    ascii_words::MapAsciiRun(p, readEnd, o, [&](std::uint64_t word) {
        if constexpr (kAscii == AsciiForm::OneByte)
            return ascii_words::MapBytes(table.asciiBytes, word);
        if constexpr (kAscii == AsciiForm::Shifted)
            return ShiftAscii(table.asciiShift, word);
        return word;
    });
    return o;
}

// Maps the ASCII run that starts at p byte by byte through the entries: for
// tables that widen it.
unsigned char* MapAsciiEntries(const MappingTable& table, const unsigned char*& p,
                               const unsigned char* limit, unsigned char* o) {
    do {
        std::uint32_t entry = table.entries[*p];
        StoreEntry(entry, o);
        o += Length(entry);
        ++p;
    } while (p < limit && *p < 0x80);
    return o;
}

// 1 when a voiced or semi-voiced mark of either width starts at q (ﾞ ﾟ ゛ ゜),
// without a branch. Reads two bytes.
unsigned MarkFollows(const unsigned char* q) {
    unsigned pair = q[0] | static_cast<unsigned>(q[1]) << 8;
    return static_cast<unsigned>((pair & 0xFE) == kHalfVoicedMark) |
           static_cast<unsigned>((pair | 0x100) == (kMarkLead | kSemiVoicedMarkTrail << 8));
}

// Maps the characters that start before `limit` into o with unconditional
// stores and no capacity checks; ASCII runs go through the fast path of the
// table's ASCII form. Needs kReach bytes from each character's start.
// Advances p; returns the end of what it made. Only tables that widen join
// marks (kJoins).
template <AsciiForm kAscii, bool kJoins>
unsigned char* MapBlock(const MappingTable& table, const unsigned char*& from,
                        const unsigned char* limit, unsigned char* o) {
    const unsigned char* p = from;
    const unsigned char* const readEnd = limit + (kReach - 1);
    while (p < limit) {
        if (p[0] < 0x80) {
            if constexpr (kAscii == AsciiForm::Longer) {
                o = MapAsciiEntries(table, p, limit, o);
                continue;
            } else if (readEnd - p >= 8) {
                o = MapAsciiWords<kAscii>(table, p, readEnd, o);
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
                entry = JoinedOrSame(table, entry, index, Cp932MarkAt(p + step, readEnd), step);
        }
        StoreEntry(entry, o);
        o += Length(entry);
        p += step;
    }
    from = p;
    return o;
}

template <AsciiForm kAscii, bool kJoins>
MappingStep MapCp932As(const MappingTable& table, std::string_view source, unsigned char* out,
                       std::size_t capacity, bool final) {
    return block_mapping::MapInBlocks<kBlock, kReach, kBlockResult, MapBlock<kAscii, kJoins>,
                                      RunCp932<true>>(table, source, out, capacity, final);
}

} // namespace

MappingStep MapCp932(const MappingRules& rules, std::string_view source, char* dest,
                     std::size_t capacity, bool final) {
    const MappingTable& table = TableFor(rules);
    auto* out = reinterpret_cast<unsigned char*>(dest);
    // Only the tables that widen ASCII join marks.
    return ascii_words::WithAsciiForm(table.asciiForm, [&]<AsciiForm kAscii>() {
        return MapCp932As<kAscii, kAscii == AsciiForm::Longer>(table, source, out, capacity, final);
    });
}

MappingStep MapCp932Reference(const MappingRules& rules, std::string_view source, char* dest,
                              std::size_t capacity, bool final) {
    return RunCp932<true>(TableFor(rules), Bytes(source), source.size(),
                          reinterpret_cast<unsigned char*>(dest), capacity, final);
}

std::size_t MappedCp932Size(const MappingRules& rules, std::string_view source) {
    return RunCp932<false>(TableFor(rules), Bytes(source), source.size(), nullptr, 0, true).written;
}
