/*
 * Maps text under a set of rules, in CP932 bytes or in UTF-8, one character at a time through the
 * table the rules select. Each character's entry gives its form, and may say that a following
 * voiced or semi-voiced mark can join it into one form. A run stops before a character whose
 * bytes, or whose possible mark, are not all in hand, unless the input is final. It also stops
 * before a form that would not fit. Either way it reports what was read and written, so the caller
 * can resume from there.
 */
#include "platform/text_mapping.h"

#include "platform/mapping_table.h"
#include "platform/utf8.h"

#include <cstring>

namespace {

using namespace mapping_table;

// These values index the second dimension of the table's joined forms, so they must stay 0 and 1.
enum Mark { kNoMark = -1, kVoiced = 0, kSemiVoiced = 1 };

struct MarkAt {
    int mark = kNoMark;
    std::size_t length = 0;
};

// A half-width mark is one byte and a full-width one is two. The trail is read only when both
// bytes are present; at the end, or before anything else, there is no mark.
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

// ﾞ EF BE 9E, ﾟ EF BE 9F, ゛ E3 82 9B, ゜ E3 82 9C.
MarkAt Utf8MarkAt(const unsigned char* q, const unsigned char* end) {
    if (end - q < 3)
        return {};
    if (q[0] == 0xEF && q[1] == 0xBE && (q[2] == 0x9E || q[2] == 0x9F))
        return {q[2] == 0x9E ? kVoiced : kSemiVoiced, 3};
    if (q[0] == 0xE3 && q[1] == 0x82 && (q[2] == 0x9B || q[2] == 0x9C))
        return {q[2] == 0x9B ? kVoiced : kSemiVoiced, 3};
    return {};
}

// The form of the character at `index` when the mark after it may join it.
std::uint32_t JoinedOrSame(const MappingTable& table, std::uint32_t entry, std::size_t index,
                           MarkAt mark, std::size_t& step) {
    if (mark.mark == kNoMark)
        return entry;
    // A zero joined form means the character takes no such mark, and the mark is then read as a
    // character of its own. On a join, step grows by the mark's length so the mark is consumed
    // together with the kana.
    std::uint32_t joined = table.joined[JoinSlot(index)][mark.mark];
    if (joined == 0)
        return entry;
    step += mark.length;
    return joined;
}

// Kept apart from the writing loop so that counting costs no capacity checks.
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
        // A lead byte and its trail index the table at slot * 256 + trail; slot 2 with trail 0x40
        // gives 0x240. When that pair's entry has length 0, the lead is mapped alone and the trail
        // is read next.
        if (unsigned slot = cp932::kLeadSlot[*p]; slot != 0) {
            if (p + 1 == end) {
                // A lead in the last byte may get its trail in the next call, so the run stops
                // before it.
                if (!final)
                    break;
            } else if (std::uint32_t pair = table.entries[slot * 256 + p[1]]; Length(pair) != 0) {
                index = slot * 256 + p[1];
                entry = pair;
                step = 2;
            }
        }
        if (entry & kJoinsMark) {
            // Waits until both bytes of a possible full-width mark are present, so that a mark
            // split across calls still joins.
            if (!final && end - (p + step) < 2)
                break;
            entry = JoinedOrSame(table, entry, index, Cp932MarkAt(p + step, end), step);
        }
        unsigned length = Length(entry);
        if constexpr (kWrite) {
            // Reports the bytes before this character as consumed, so the caller can resume here
            // with more room.
            if (length > capacity - written)
                return {static_cast<std::size_t>(p - in), written, false};
            unsigned char* o = out + written;
            // The form is the entry's low bytes in order: with length 2, entry & 0xFF and then the
            // byte above it.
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

// The UTF-8 form of a changed entry's CP932 bytes.
std::size_t Utf8OfEntry(std::uint32_t entry, char* out) {
    unsigned char bytes[3] = {static_cast<unsigned char>(entry),
                              static_cast<unsigned char>(entry >> 8),
                              static_cast<unsigned char>(entry >> 16)};
    unsigned length = Length(entry);
    std::size_t written = 0;
    for (unsigned i = 0; i < length; ++i) {
        std::uint16_t code = bytes[i];
        // A lead takes the next byte of the entry as its trail, when there is one, to form a
        // 16-bit CP932 code.
        if (cp932::kLeadSlot[code] != 0 && i + 1 < length)
            code = static_cast<std::uint16_t>(code << 8 | bytes[++i]);
        written +=
            static_cast<std::size_t>(utf8::Encode(cp932::CodeToUnicode(code), out + written));
    }
    return written;
}

MappingStep RunUtf8(const MappingTable& table, const unsigned char* in, std::size_t size, char* out,
                    std::size_t capacity, bool final) {
    const unsigned char* p = in;
    const unsigned char* const end = in + size;
    std::size_t written = 0;
    while (p < end) {
        utf8::Decoded d = utf8::Decode(p, end);
        // A sequence cut off at the end waits for more input unless the input is final.
        if (d.kind == utf8::Sequence::Truncated && !final)
            break;
        std::size_t step = static_cast<std::size_t>(d.length);
        std::uint32_t entry = 0;
        std::size_t index = 0;
        // Only a valid sequence whose code point round-trips through CP932 gets an entry. Every
        // other sequence, broken ones included, keeps entry 0 and is copied as it stands.
        if (d.kind == utf8::Sequence::Valid) {
            std::uint16_t code = cp932::RoundTripCode(d.codePoint);
            if (code != cp932::kNone) {
                index = IndexOfCode(code);
                entry = table.entries[index];
            }
        }
        if (entry & kJoinsMark) {
            // A UTF-8 mark is three bytes, and all three must be present before the join is
            // decided.
            if (!final && end - (p + step) < 3)
                break;
            entry = JoinedOrSame(table, entry, index, Utf8MarkAt(p + step, end), step);
        }
        char form[8];
        const char* bytes = reinterpret_cast<const char*>(p);
        std::size_t length = step;
        if (entry & kChanged) {
            bytes = form;
            length = Utf8OfEntry(entry, form);
        }
        if (length > capacity - written)
            return {static_cast<std::size_t>(p - in), written, false};
        std::memcpy(out + written, bytes, length);
        written += length;
        p += step;
    }
    return {static_cast<std::size_t>(p - in), written, true};
}

const unsigned char* Bytes(std::string_view text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

} // namespace

MappingStep MapCp932(const MappingRules& rules, std::string_view source, char* dest,
                     std::size_t capacity, bool final) {
    return RunCp932<true>(TableFor(rules), Bytes(source), source.size(),
                          reinterpret_cast<unsigned char*>(dest), capacity, final);
}

std::size_t MappedCp932Size(const MappingRules& rules, std::string_view source) {
    // Runs with final set, so nothing is held back for more input and every byte is counted.
    return RunCp932<false>(TableFor(rules), Bytes(source), source.size(), nullptr, 0, true).written;
}

MappingStep MapUtf8(const MappingRules& rules, std::string_view source, char* dest,
                    std::size_t capacity, bool final) {
    return RunUtf8(TableFor(rules), Bytes(source), source.size(), dest, capacity, final);
}
