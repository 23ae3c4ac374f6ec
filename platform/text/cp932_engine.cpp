#include "text/text_mapping.h"

#include "text/block_mapping.h"
#include "text/byte_vectors.h"
#include "text/cp932_engine_table.h"
#include "text/cp932_form_windows.h"
#include "text/cp932_leads.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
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

#if defined(__x86_64__)
// The walk for rules that change no character's length (Cp932Vectors): 32
// bytes at a time. Which bytes lead a character follows from where runs of
// bytes that may lead one start: from a character's start, every other byte
// of such a run leads, and the byte after a lead byte is its second.
namespace vectors {

using namespace byte_vectors;

// All ones in each byte whose bit is set in `mask`.
BYTE_VECTORS_INLINE V BytesOfMask(std::uint32_t mask) {
    const V byteOfBit = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2,
                                         2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);
    const V bit = _mm256_set1_epi64x(static_cast<long long>(0x8040201008040201));
    V spread = _mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int>(mask)), byteOfBit);
    return _mm256_cmpeq_epi8(_mm256_and_si256(spread, bit), bit);
}

// The lead bytes of a window whose bytes are `first` (from a character's
// start) and the bytes after them `second`, and those followed by a byte
// that can be a second byte: bit i for byte i.
struct Leads {
    std::uint32_t leads, seconds;
};

BYTE_VECTORS_INLINE Leads LeadsIn(V first, V second) {
    const ByteRange leadLow = RangeOf(0x81, 0x9F), leadHigh = RangeOf(0xE0, 0xFC),
                    trailLow = RangeOf(0x40, 0x7E), trailHigh = RangeOf(0x80, 0xFC);
    return {static_cast<std::uint32_t>(cp932_leads::LeadsOf(
                MaskOf(_mm256_or_si256(Within(first, leadLow), Within(first, leadHigh))))),
            MaskOf(_mm256_or_si256(Within(second, trailLow), Within(second, trailHigh)))};
}

// A window reads 33 bytes: its 32 and the second byte of a character its
// last byte leads.
constexpr std::ptrdiff_t kWindowReach = 33;

// Maps the characters that start before `limit` a window of 32 bytes at a
// time while a window's reach is left; a window that the vectors cannot map
// (a lead byte they leave out, or one without a second byte) goes one
// character at a time, and so do the last bytes.
template <AsciiForm kAscii>
[[gnu::target("avx2")]] unsigned char* MapWindows(const MappingTable& table,
                                                  const unsigned char*& from,
                                                  const unsigned char* limit, unsigned char* o) {
    const Cp932Vectors& vectors = table.vectors;
    const HighByteSet leftOutLeads = HighByteSetOf(vectors.lowNibbles);
    const ByteShift shift = ByteShiftOf(table.asciiShift);
    const unsigned char* p = from;
    while (limit - p >= kWindowReach) {
        V first = Load(p), second = Load(p + 1);
        auto [leads, seconds] = LeadsIn(first, second);
        std::uint32_t leftOut = MaskOf(InSet(first, leftOutLeads)) & leads;
        if ((leads & ~seconds) != 0 || leftOut != 0) {
            o = MapBlock<kAscii, false>(table, p, p + 32, o);
            continue;
        }
        V out = first;
        if constexpr (kAscii == AsciiForm::Shifted)
            out = Shift(out, shift);
        if (leads != 0) {
            // Each lead byte of a range's characters takes the range's lead
            // byte; the byte after it moves by the range's offset. Second
            // bytes come from here, never from the ASCII shift.
            V leadBytes = BytesOfMask(leads);
            V moved = second;
            for (int i = 0; i < vectors.count; ++i) {
                const Cp932Vectors::Range& range = vectors.ranges[i];
                V in = _mm256_and_si256(
                    _mm256_and_si256(leadBytes, _mm256_cmpeq_epi8(first, Filled(range.lead))),
                    Within(second, RangeOf(range.first, range.last)));
                out = _mm256_add_epi8(out, _mm256_and_si256(in, Filled(static_cast<std::uint8_t>(
                                                                    range.newLead - range.lead))));
                moved = _mm256_add_epi8(moved, _mm256_and_si256(in, Filled(range.offset)));
            }
            out = _mm256_blendv_epi8(out, On<1>(moved), BytesOfMask(leads << 1));
        }
        Store(o, out);
        // A character led by the last byte ends past the window: the next
        // window starts with it.
        std::ptrdiff_t advance = (leads >> 31) != 0 ? 31 : 32;
        p += advance;
        o += advance;
    }
    o = MapBlock<kAscii, false>(table, p, limit, o);
    from = p;
    return o;
}

} // namespace vectors

// Any rules 64 bytes at a time (cp932_form_windows), in longer blocks: each
// block's last bytes go one character at a time.
constexpr std::size_t kFormBlock = 4096;
constexpr std::size_t kFormBlockResult = 2 * (kFormBlock + 3) + 4;

template <AsciiForm kAscii, bool kJoins>
unsigned char* MapFormBlock(const MappingTable& table, const unsigned char*& from,
                            const unsigned char* limit, unsigned char* o) {
    auto oneByOne = [&](const unsigned char*& p, const unsigned char* end, unsigned char* to) {
        return MapBlock<kAscii, kJoins>(table, p, end, to);
    };
    return cp932_form_windows::MapWindows<kJoins>(table, from, limit, o, oneByOne);
}

MappingStep MapByFormWindows(const MappingTable& table, std::string_view source, unsigned char* out,
                             std::size_t capacity, bool final) {
    return ascii_words::WithAsciiForm(table.asciiForm, [&]<AsciiForm kAscii>() {
        constexpr bool kJoins = kAscii == AsciiForm::Longer;
        return block_mapping::MapInBlocks<kFormBlock, kReach, kFormBlockResult,
                                          MapFormBlock<kAscii, kJoins>, RunCp932<true>>(
            table, source, out, capacity, final);
    });
}
#endif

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
#if defined(__x86_64__)
    if (table.formVectors.usable && byte_vectors::FormLookupsUsable())
        return MapByFormWindows(table, source, out, capacity, final);
    if (table.vectors.usable && byte_vectors::Usable()) {
        using block_mapping::MapInBlocks;
        using vectors::MapWindows;
        return table.asciiForm == AsciiForm::Shifted
                   ? MapInBlocks<kBlock, kReach, kBlockResult, MapWindows<AsciiForm::Shifted>,
                                 RunCp932<true>>(table, source, out, capacity, final)
                   : MapInBlocks<kBlock, kReach, kBlockResult, MapWindows<AsciiForm::Unchanged>,
                                 RunCp932<true>>(table, source, out, capacity, final);
    }
#endif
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
