#include "text/text_mapping.h"

#include "text/ascii_words.h"
#include "text/block_mapping.h"
#include "text/byte_vectors.h"
#include "text/utf8.h"
#include "text/utf8_engine_table.h"
#include "text/utf8_form_windows.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

using namespace utf8_engine_table;
using ascii_words::AsciiForm;
using block_mapping::Bytes;

std::uint32_t Load32(const unsigned char* p) {
    std::uint32_t value;
    std::memcpy(&value, p, 4);
    return value;
}

std::uint64_t Load64(const unsigned char* p) {
    std::uint64_t value;
    std::memcpy(&value, p, 8);
    return value;
}

void Store64(unsigned char* p, std::uint64_t value) {
    std::memcpy(p, &value, 8);
}

// The joining marks as their three bytes read first byte lowest: ﾞ EF BE 9E,
// ゛ E3 82 9B, ゙ E3 82 99; ﾟ EF BE 9F, ゜ E3 82 9C, ゚ E3 82 9A.
struct MarkBytes {
    std::uint32_t bytes;
    unsigned kind;
};
constexpr MarkBytes kJoiningMarks[] = {
    {0x9EBEEF, kVoiced},     {0x9B82E3, kVoiced},     {0x9982E3, kCombiningVoiced},
    {0x9FBEEF, kSemiVoiced}, {0x9C82E3, kSemiVoiced}, {0x9A82E3, kCombiningSemiVoiced}};

// The same by the low nibble of their third byte, which tells them apart,
// with the kind in the top byte.
constexpr auto kMarkByNibble = [] {
    std::array<std::uint32_t, 16> marks{};
    for (MarkBytes mark : kJoiningMarks)
        marks[(mark.bytes >> 16) & 0xF] = mark.kind << 24 | mark.bytes;
    return marks;
}();

// The mark that the (first three of the) four bytes read first byte lowest
// start with, or kNoMark.
unsigned MarkOf(std::uint32_t bytes) {
    bytes &= 0xFFFFFF;
    std::uint32_t mark = kMarkByNibble[(bytes >> 16) & 0xF];
    return (mark & 0xFFFFFF) == bytes ? mark >> 24 : static_cast<unsigned>(kNoMark);
}

// The combining mark that the four bytes read first byte lowest start with
// (゙ E3 82 99, ゚ E3 82 9A), or kNoMark.
unsigned CombiningMarkOf(std::uint32_t bytes) {
    std::uint32_t offset = (bytes & 0xFFFFFF) - 0x9982E3;
    return offset == 0         ? static_cast<unsigned>(kCombiningVoiced)
           : offset == 0x10000 ? static_cast<unsigned>(kCombiningSemiVoiced)
                               : static_cast<unsigned>(kNoMark);
}

unsigned MarkAt(const unsigned char* q, const unsigned char* end) {
    if (end - q < 3)
        return kNoMark;
    return MarkOf(static_cast<std::uint32_t>(q[0] | q[1] << 8 | q[2] << 16));
}

// The form that `entry` gives the `length` bytes at p.
std::uint64_t FormAt(std::uint64_t entry, const unsigned char* p, std::size_t length) {
    std::uint64_t own = 0;
    for (std::size_t i = 0; i < length; ++i)
        own |= static_cast<std::uint64_t>(p[i]) << (8 * i);
    return FormByEntry(own, static_cast<unsigned>(length), entry);
}

// One character at a time with exact writes: the reference, the last bytes
// of a text and a block that would overflow the capacity.
MappingStep RunUtf8(const Utf8MappingTable& table, const unsigned char* in, std::size_t size,
                    unsigned char* out, std::size_t capacity, bool final) {
    const unsigned char* p = in;
    const unsigned char* const end = in + size;
    std::size_t written = 0;
    while (p < end) {
        std::uint64_t form;
        std::size_t step = 1;
        if (*p < 0x80) {
            form = table.ascii[*p];
        } else {
            utf8::Decoded d = utf8::Decode(p, end);
            if (d.kind == utf8::Sequence::Truncated && !final)
                break;
            step = static_cast<std::size_t>(d.length);
            std::uint64_t entry = d.kind == utf8::Sequence::Valid ? table.EntryOf(d.codePoint) : 0;
            form = FormAt(entry, p, step);
            if (unsigned slot = SlotOf(entry); slot != 0) {
                if (!final && end - (p + step) < 3)
                    break;
                if (std::uint64_t joined = table.joined[slot][MarkAt(p + step, end)]; joined != 0) {
                    form = joined;
                    step += 3;
                }
            }
        }
        unsigned length = LengthOf(form);
        if (length > capacity - written)
            return {static_cast<std::size_t>(p - in), written, false};
        for (unsigned i = 0; i < length; ++i)
            out[written + i] = static_cast<unsigned char>(form >> (8 * i));
        written += length;
        p += step;
    }
    return {static_cast<std::size_t>(p - in), written, true};
}

constexpr std::size_t kBlock = 1024;
// Characters start within a block and read 8 bytes from their start.
constexpr std::ptrdiff_t kReach = 8;
// A block's characters take at most kBlock + 7 bytes (ASCII is copied up to
// 8 bytes at a time), their forms are at most three times as long, and each
// store writes 8 bytes.
constexpr std::size_t kBlockResult = unicode_tables::kLargestGrowth * (kBlock + 7) + 8;

// The lookups of one block, held where the compiler need not reload them
// after every store.
struct BlockTables {
    const std::uint64_t* ascii;
    const unsigned char* asciiBytes;
    ascii_words::AsciiShift shift;
    const std::uint64_t* entries;
    const std::uint32_t* blockStart;
    const std::array<std::uint64_t, kMarkKinds>* joined;
    const std::uint8_t* kept;
};

// A character whose lead byte says it has kLength bytes (2 to 4): checked,
// looked up and written with one 8-byte store. Its length is a constant
// here, so finding the next character waits for neither the checks nor the
// lookup; and an entry is a change to the character's own bytes, so that
// changed and unchanged characters, which alternate in ordinary text, take
// the same path.
template <unsigned kLength, JoinedMarks kJoins>
[[gnu::always_inline]] inline void MapMultiByte(const BlockTables& t, const unsigned char*& p,
                                                unsigned char*& o) {
    constexpr unsigned kUnused = 8 * (4 - kLength);
    constexpr std::uint32_t kFollowMask = 0xC0C0C0 >> kUnused;
    constexpr std::uint32_t kFollowBits = 0x808080 >> kUnused;
    constexpr std::uint32_t kValueMask = kLength == 2   ? 0x1F3F
                                         : kLength == 3 ? 0x0F3F3F
                                                        : 0x073F3F3F;
    constexpr char32_t kSmallest = kLength == 2 ? 0x80 : kLength == 3 ? 0x800 : 0x10000;
    std::uint32_t bytes = __builtin_bswap32(Load32(p)) >> kUnused;
    std::uint32_t x = bytes & kValueMask;
    char32_t u = (x & 0x3F) | ((x >> 2) & 0xFC0);
    if constexpr (kLength >= 3)
        u |= (x >> 4) & 0x3F000;
    if constexpr (kLength == 4)
        u |= (x >> 6) & 0x1C0000;
    bool wellFormed = (bytes & kFollowMask) == kFollowBits && u >= kSmallest;
    if constexpr (kLength == 3)
        wellFormed &= u - 0xD800 >= 0x800;
    if constexpr (kLength == 4)
        wellFormed &= u <= 0x10FFFF;
    if (!wellFormed) [[unlikely]] {
        // A byte that starts no character is copied on its own.
        *o++ = *p++;
        return;
    }
    static_assert(kIndexedLimit > 0xFFFF, "characters of up to 3 bytes are all indexed");
    char32_t index = kLength < 4 || u < kIndexedLimit ? u : 0;
    std::uint64_t entry = t.entries[t.blockStart[index >> kBlockBits] + (index & (kBlockSize - 1))];
    if constexpr (kJoins != JoinedMarks::None) {
        // When narrowing only a combining mark joins, and is looked for
        // alone: the half-width marks, common in kana text, would make the
        // branch a poor guess.
        unsigned mark = kJoins == JoinedMarks::Any ? MarkOf(Load32(p + kLength))
                                                   : CombiningMarkOf(Load32(p + kLength));
        if (mark != kNoMark) [[unlikely]] {
            if (std::uint64_t joined = t.joined[SlotOf(entry)][mark]; joined != 0) {
                Store64(o, joined);
                o += LengthOf(joined);
                p += kLength + 3;
                return;
            }
        }
    }
    // The entry's slot and length change land past the form's last byte.
    constexpr std::uint64_t kOwnBytes = (std::uint64_t{1} << (8 * kLength)) - 1;
    Store64(o, (Load64(p) & kOwnBytes) ^ entry);
    o += static_cast<std::ptrdiff_t>(kLength) + LengthChangeOf(entry);
    p += kLength;
}

// Maps the ASCII run that starts at p. Forms of one byte: up to 8 at once,
// a whole word mapped and stored, of which only the ASCII bytes that open it
// count (the next character's store covers the rest). Longer forms: each
// stored on its own, 8 at once while there are 8.
template <AsciiForm kAscii>
[[gnu::always_inline]] inline void MapAscii(const BlockTables& t, const unsigned char*& p,
                                            const unsigned char* limit, unsigned char*& o) {
    if constexpr (kAscii != AsciiForm::Longer) {
        // Each character that starts before `limit` may read 8 bytes.
        ascii_words::MapAsciiRun(p, limit + 7, o, [&](std::uint64_t bytes) {
            if constexpr (kAscii == AsciiForm::Shifted)
                return ascii_words::ShiftAscii(t.shift, bytes);
            if constexpr (kAscii == AsciiForm::OneByte)
                return ascii_words::MapBytes(t.asciiBytes, bytes);
            return bytes;
        });
        return;
    }
    constexpr std::uint64_t kHighBits = 0x8080808080808080;
    for (std::uint64_t bytes; p + 8 <= limit && ((bytes = Load64(p)) & kHighBits) == 0; p += 8) {
        for (int i = 0; i < 8; ++i) {
            std::uint64_t entry = t.ascii[(bytes >> (8 * i)) & 0x7F];
            Store64(o, entry);
            o += LengthOf(entry);
        }
    }
    while (p < limit && *p < 0x80) {
        std::uint64_t entry = t.ascii[*p];
        Store64(o, entry);
        o += LengthOf(entry);
        ++p;
    }
}

// Where a character that may start in the `n` bytes before `end` (n <= 3)
// would go past it starts, or `end`: a byte from 0xC0 on always starts one,
// and one from 0xE0 or 0xF0 may take three or four bytes.
[[gnu::always_inline]] inline const unsigned char* BeforeCutCharacter(const unsigned char* end,
                                                                      std::ptrdiff_t n) {
    if (n >= 3 && end[-3] >= 0xF0)
        return end - 3;
    if (n >= 2 && end[-2] >= 0xE0)
        return end - 2;
    if (n >= 1 && end[-1] >= 0xC0)
        return end - 1;
    return end;
}

// The end of the run of bytes from p that a table's `kept` marks, in whole
// steps of eight while eight are left before `limit`, and never inside a
// character: where a block ends is where the reference would stop. What is
// left of the run is mapped character by character: finding its end byte by
// byte cost more than mapping it.
[[gnu::always_inline]] inline const unsigned char*
EndOfKeptBytes(const std::uint8_t* kept, const unsigned char* p, const unsigned char* limit) {
    const unsigned char* start = p;
    while (limit - p >= 8 && (kept[p[0]] & kept[p[1]] & kept[p[2]] & kept[p[3]] & kept[p[4]] &
                              kept[p[5]] & kept[p[6]] & kept[p[7]]) != 0)
        p += 8;
    return BeforeCutCharacter(p, std::min<std::ptrdiff_t>(p - start, 3));
}

constexpr unsigned kMostMisses = 4;

// Copies a run of n bytes that starts before a block's limit and ends by
// it, 8 at a time: it reads no further than a character's reach, and its
// last store, like every store of a block, may write up to 7 bytes past it.
[[gnu::always_inline]] inline void CopyRun(unsigned char* o, const unsigned char* p,
                                           std::size_t n) {
    for (std::size_t i = 0; i < n; i += 8)
        Store64(o + i, Load64(p + i));
}

// Maps the characters that start before `limit` into `o` with unconditional
// 8-byte stores; each character needs 8 bytes from its start. Returns the
// end of what it made; advances `from`. With kRuns, runs of characters that
// stay are copied whole, and `copied` counts their bytes.
template <AsciiForm kAscii, JoinedMarks kJoins, bool kRuns>
unsigned char* MapCharacters(const Utf8MappingTable& table, const unsigned char*& from,
                             const unsigned char* limit, unsigned char* o, std::size_t& copied) {
    const BlockTables t{
        table.ascii,      table.asciiBytes,    table.asciiShift, table.entries.data(),
        table.blockStart, table.joined.data(), table.kept};
    const unsigned char* p = from;
    // Runs looked for in vain, one after another: a block stops looking
    // after a few.
    unsigned misses = 0;
    while (p < limit) {
        unsigned lead = *p;
        if (lead < 0x80) {
            MapAscii<kAscii>(t, p, limit, o);
            continue;
        }
        if constexpr (kRuns) {
            if (misses < kMostMisses && t.kept[lead] != 0) {
                // Kanji and whatever else the rules leave alone, copied as a
                // run.
                const unsigned char* end = EndOfKeptBytes(t.kept, p, limit);
                if (end != p) {
                    CopyRun(o, p, static_cast<std::size_t>(end - p));
                    copied += static_cast<std::size_t>(end - p);
                    o += end - p;
                    p = end;
                    misses = 0;
                    continue;
                }
                ++misses;
            }
        }
        if ((lead & 0xF0) == 0xE0)
            MapMultiByte<3, kJoins>(t, p, o);
        else if ((lead & 0xE0) == 0xC0)
            MapMultiByte<2, kJoins>(t, p, o);
        else if ((lead & 0xF8) == 0xF0)
            MapMultiByte<4, kJoins>(t, p, o);
        else
            *o++ = *p++;
    }
    from = p;
    return o;
}

// Whether a block looks for runs. In text where kanji come one or two at a
// time between kana, looking costs more than it saves (a fifth of mixed
// text's speed, measured): a block looks when the last block that looked
// copied a quarter of its bytes or more as runs, and otherwise every 16th
// block looks again. The guess changes only the speed, never the result.
class TRunGuess {
public:
    bool Look() {
        if (FSkipped < FSkip) {
            ++FSkipped;
            return false;
        }
        FSkipped = 0;
        return true;
    }

    void Found(std::size_t copied, std::size_t size) { FSkip = 4 * copied >= size ? 0 : 15; }

private:
    unsigned FSkip = 0;
    unsigned FSkipped = 0;
};

template <AsciiForm kAscii, JoinedMarks kJoins>
unsigned char* MapBlock(const Utf8MappingTable& table, const unsigned char*& from,
                        const unsigned char* limit, unsigned char* o) {
    // One guess per thread: the workers of velnor-convert map pieces of one
    // text each.
    thread_local TRunGuess guess;
    std::size_t copied = 0;
    if (!guess.Look())
        return MapCharacters<kAscii, kJoins, false>(table, from, limit, o, copied);
    const unsigned char* start = from;
    o = MapCharacters<kAscii, kJoins, true>(table, from, limit, o, copied);
    guess.Found(copied, static_cast<std::size_t>(from - start));
    return o;
}

#if defined(__x86_64__)
// The walk for rules that change no character's length (Utf8Vectors): 32
// bytes at a time, each byte mapped from itself and the two before it.
namespace vectors {

using namespace byte_vectors;

struct Page {
    int count; // the ranges in use
    ByteRange range[Utf8Vectors::kRanges];
    V offset[Utf8Vectors::kRanges];
};

BYTE_VECTORS_INLINE Page PageOf(const Utf8Vectors::Range* ranges) {
    Page page{};
    for (int i = 0; i < Utf8Vectors::kRanges && ranges[i].first <= ranges[i].last; ++i) {
        page.range[i] = RangeOf(ranges[i].first, ranges[i].last);
        page.offset[i] = Filled(ranges[i].offset);
        page.count = i + 1;
    }
    return page;
}

// The offset of each low byte's range in the page, 0 outside them.
BYTE_VECTORS_INLINE V OffsetIn(const Page& page, V low) {
    V offset = _mm256_setzero_si256();
    for (int i = 0; i < page.count; ++i)
        offset =
            _mm256_add_epi8(offset, _mm256_and_si256(Within(low, page.range[i]), page.offset[i]));
    return offset;
}

// A window reads 34 bytes: its 32 and the two after them that its last
// characters may take. It may end inside a character that stays, whose
// last bytes are then copied on their own; at least three bytes are left
// after the last window, so that the block goes on to where the reference
// would stop, never ending inside a character.
constexpr std::ptrdiff_t kWindowReach = 34;
constexpr std::ptrdiff_t kWindowsLeave = 3;

// Maps the characters that start before `limit` a window of 32 bytes at a
// time while a window's reach is left; a window maps up to its first lead
// byte that the vectors cannot map, and the last bytes go one character at a
// time.
template <AsciiForm kAscii>
[[gnu::target("avx2")]] unsigned char* MapWindows(const Utf8MappingTable& table,
                                                  const unsigned char*& from,
                                                  const unsigned char* limit, unsigned char* o) {
    const Utf8Vectors& vectors = table.vectors;
    const Page kana = PageOf(vectors.kana), forms = PageOf(vectors.forms);
    const HighByteSet unmappedLeads = HighByteSetOf(vectors.lowNibbles);
    // The lead bytes of the pages that change; 0xFF, which leads nothing,
    // for one that stays.
    const V kanaLead = Filled(kana.count > 0 ? 0xE3 : 0xFF),
            formLead = Filled(forms.count > 0 ? 0xEF : 0xFF);
    const ByteRange follows = RangeOf(0x80, 0xBF), kanaSecond = RangeOf(0x80, 0x83),
                    formSecond = RangeOf(0xBC, 0xBF);
    const ByteShift shift = ByteShiftOf(table.asciiShift);
    const unsigned char* p = from;
    std::size_t copied = 0;
    TWindowMisses misses;
    while (limit - p >= std::max(kWindowReach, 32 + kWindowsLeave)) {
        V first = Load(p);
        // A window maps up to its first lead byte that the vectors cannot
        // map; from there that character, and any run of such characters
        // after it, go one character at a time.
        std::uint32_t stop = 32;
        if (std::uint32_t unmapped = MaskOf(InSet(first, unmappedLeads)); unmapped != 0) {
            stop = static_cast<std::uint32_t>(std::countr_zero(unmapped));
            if (stop < TWindowMisses::kFewestMapped) {
                std::uint32_t leads = ~MaskOf(Within(first, follows));
                std::uint32_t resume = leads & ~unmapped & ~((2u << stop) - 1);
                std::ptrdiff_t through = resume == 0 ? 32 : std::countr_zero(resume);
                o = MapCharacters<kAscii, JoinedMarks::None, false>(
                    table, p, p + misses.Missed(limit - p, through), o, copied);
                continue;
            }
        }
        misses.Mapped();
        V out = first;
        if constexpr (kAscii == AsciiForm::Shifted)
            out = Shift(out, shift);
        std::ptrdiff_t advance = 32;
        V pageLeads =
            _mm256_or_si256(_mm256_cmpeq_epi8(first, kanaLead), _mm256_cmpeq_epi8(first, formLead));
        if (!_mm256_testz_si256(pageLeads, pageLeads)) {
            // The lead bytes of the pages' characters, then each one's code
            // point's low byte, moved by its range's offset.
            V second = Load(p + 1), third = Load(p + 2);
            V complete = Within(third, follows);
            V isKana = _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi8(first, Filled(0xE3)),
                                                         Within(second, kanaSecond)),
                                        complete);
            V isForm = _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi8(first, Filled(0xEF)),
                                                         Within(second, formSecond)),
                                        complete);
            V lead = _mm256_or_si256(isKana, isForm);
            V low = _mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(second, Filled(0x03)), 6),
                                    _mm256_and_si256(third, Filled(0x3F)));
            V moved = _mm256_add_epi8(
                low, _mm256_blendv_epi8(OffsetIn(forms, low), OffsetIn(kana, low), isKana));
            V secondOut =
                _mm256_or_si256(_mm256_and_si256(second, Filled(0xFC)),
                                _mm256_and_si256(_mm256_srli_epi16(moved, 6), Filled(0x03)));
            V thirdOut = _mm256_or_si256(_mm256_and_si256(moved, Filled(0x3F)), Filled(0x80));
            out = _mm256_blendv_epi8(out, On<1>(secondOut), On<1>(lead));
            out = _mm256_blendv_epi8(out, On<2>(thirdOut), On<2>(lead));
            // A three-byte character led by one of the last two bytes ends
            // past the window: the next window starts with it. Told from
            // those two bytes alone, so that where the next window starts
            // waits for two loads, not for this window's mapping.
            advance = (p[30] & 0xF0) == 0xE0 ? 30 : (p[31] & 0xF0) == 0xE0 ? 31 : 32;
        }
        // A character before the stop ends before it: the stop leads one.
        advance = std::min<std::ptrdiff_t>(advance, stop);
        Store(o, out);
        p += advance;
        o += advance;
    }
    o = MapCharacters<kAscii, JoinedMarks::None, false>(table, p, limit, o, copied);
    from = p;
    return o;
}

} // namespace vectors
#endif

#if defined(__x86_64__)
// Widening and narrowing 64 bytes at a time (utf8_form_windows), in longer
// blocks: each block's last bytes go one character at a time.
constexpr std::size_t kFormBlock = 4096;
constexpr std::size_t kFormBlockResult = unicode_tables::kLargestGrowth * (kFormBlock + 7) + 8;

template <AsciiForm kAscii, JoinedMarks kJoins>
unsigned char* MapFormBlock(const Utf8MappingTable& table, const unsigned char*& from,
                            const unsigned char* limit, unsigned char* o) {
    std::size_t copied = 0;
    auto oneByOne = [&](const unsigned char*& p, const unsigned char* end, unsigned char* to) {
        return MapCharacters<kAscii, kJoins, false>(table, p, end, to, copied);
    };
    constexpr int kSlots = kJoins == JoinedMarks::Any ? 3 : 2;
    return utf8_form_windows::MapWindows<kSlots, kAscii == AsciiForm::Unchanged>(
        table.formVectors, from, limit, o, oneByOne);
}

MappingStep MapByFormWindows(const Utf8MappingTable& table, std::string_view source,
                             unsigned char* out, std::size_t capacity, bool final) {
    using block_mapping::MapInBlocks;
    if (table.joins == JoinedMarks::Any)
        return MapInBlocks<kFormBlock, kReach, kFormBlockResult,
                           MapFormBlock<AsciiForm::Longer, JoinedMarks::Any>, RunUtf8>(
            table, source, out, capacity, final);
    return ascii_words::WithAsciiForm(table.asciiForm, [&]<AsciiForm kAscii>() {
        return MapInBlocks<kFormBlock, kReach, kFormBlockResult,
                           MapFormBlock<kAscii, JoinedMarks::Combining>, RunUtf8>(
            table, source, out, capacity, final);
    });
}
#endif

template <AsciiForm kAscii, JoinedMarks kJoins>
MappingStep MapUtf8As(const Utf8MappingTable& table, std::string_view source, unsigned char* out,
                      std::size_t capacity, bool final) {
    return block_mapping::MapInBlocks<kBlock, kReach, kBlockResult, MapBlock<kAscii, kJoins>,
                                      RunUtf8>(table, source, out, capacity, final);
}

} // namespace

MappingStep MapUtf8(const MappingRules& rules, std::string_view source, char* dest,
                    std::size_t capacity, bool final) {
    const Utf8MappingTable& table = Utf8TableFor(rules);
    auto* out = reinterpret_cast<unsigned char*>(dest);
    if constexpr (std::endian::native != std::endian::little)
        return RunUtf8(table, Bytes(source), source.size(), out, capacity, final);
#if defined(__x86_64__)
    if (table.formVectors.usable && byte_vectors::FormLookupsUsable())
        return MapByFormWindows(table, source, out, capacity, final);
    if (table.vectors.usable && byte_vectors::Usable()) {
        using block_mapping::MapInBlocks;
        using vectors::MapWindows;
        return table.asciiForm == AsciiForm::Shifted
                   ? MapInBlocks<kBlock, kReach, kBlockResult, MapWindows<AsciiForm::Shifted>,
                                 RunUtf8>(table, source, out, capacity, final)
                   : MapInBlocks<kBlock, kReach, kBlockResult, MapWindows<AsciiForm::Unchanged>,
                                 RunUtf8>(table, source, out, capacity, final);
    }
#endif
    return ascii_words::WithAsciiForm(table.asciiForm, [&]<AsciiForm kAscii>() {
        switch (table.joins) {
        case JoinedMarks::Any:
            return MapUtf8As<kAscii, JoinedMarks::Any>(table, source, out, capacity, final);
        case JoinedMarks::Combining:
            return MapUtf8As<kAscii, JoinedMarks::Combining>(table, source, out, capacity, final);
        case JoinedMarks::None:
            break;
        }
        return MapUtf8As<kAscii, JoinedMarks::None>(table, source, out, capacity, final);
    });
}

MappingStep MapUtf8Reference(const MappingRules& rules, std::string_view source, char* dest,
                             std::size_t capacity, bool final) {
    return RunUtf8(Utf8TableFor(rules), Bytes(source), source.size(),
                   reinterpret_cast<unsigned char*>(dest), capacity, final);
}
