#include "text/cp932_engine_table.h"

#include "text/high_byte_set.h"
#include "text/locale_rules.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <mutex>
#include <stdexcept>

namespace cp932_engine_table {

namespace {

using namespace locale_rules;

bool InCodePage(char32_t u) {
    return cp932::RoundTripCode(u) != cp932::kNone;
}

// A rule's result, or the character as it was when the code page cannot hold it.
char32_t Kept(char32_t mapped, char32_t original) {
    return InCodePage(mapped) ? mapped : original;
}

struct Chars {
    std::array<char32_t, 2> c{};
    int count = 0;
};

char32_t WidenStep(const MappingRules& rules, char32_t u) {
    return rules.width == WidthMapping::Full ? Kept(Widen(u), u) : u;
}

char32_t KanaStep(const MappingRules& rules, char32_t u) {
    switch (rules.kana) {
    case KanaMapping::Katakana:
        return Kept(ToKatakana(u), u);
    case KanaMapping::Hiragana:
        return Kept(ToHiragana(u), u);
    case KanaMapping::Keep:
        break;
    }
    return u;
}

Chars NarrowStep(const MappingRules& rules, char32_t u) {
    if (rules.width != WidthMapping::Half)
        return {{u, 0}, 1};
    char32_t narrow = Narrow(u);
    if (narrow != u && InCodePage(narrow))
        return {{narrow, 0}, 1};
    Split split = SplitVoiced(u);
    if (split.mark == 0)
        return {{u, 0}, 1};
    return {{Kept(Narrow(split.base), split.base), Kept(Narrow(split.mark), split.mark)}, 2};
}

char32_t CaseStep(const MappingRules& rules, char32_t u) {
    switch (rules.letterCase) {
    case CaseMapping::Lower:
        return Kept(ToLower(u), u);
    case CaseMapping::Upper:
        return Kept(ToUpper(u), u);
    case CaseMapping::Keep:
        break;
    }
    return u;
}

// Everything after widening, which is the only step that looks at the next character.
Chars AfterWidening(const MappingRules& rules, char32_t u) {
    Chars chars = NarrowStep(rules, KanaStep(rules, u));
    for (int i = 0; i < chars.count; ++i)
        chars.c[i] = CaseStep(rules, chars.c[i]);
    return chars;
}

std::uint32_t Entry(std::uint32_t bytes, unsigned length, std::uint32_t marks) {
    return bytes | (length << kLengthShift) | marks;
}

std::uint32_t EntryOfCode(std::uint16_t code, std::uint32_t marks) {
    if (code < 0x100)
        return Entry(code, 1, marks);
    return Entry(static_cast<std::uint32_t>(code >> 8) | static_cast<std::uint32_t>(code & 0xFF)
                                                             << 8,
                 2, marks);
}

std::uint32_t EntryOfChars(const Chars& chars) {
    std::uint32_t bytes = 0;
    unsigned length = 0;
    for (int i = 0; i < chars.count; ++i) {
        std::uint16_t code = cp932::RoundTripCode(chars.c[i]);
        std::uint32_t part = EntryOfCode(code, 0);
        bytes |= (part & kBytesMask) << (8 * length);
        length += Length(part);
    }
    if (length > 3)
        throw std::logic_error("a mapped form longer than three bytes");
    return Entry(bytes, length, kChanged);
}

std::uint16_t CodeOfIndex(std::size_t index) {
    static const auto leadOfSlot = [] {
        std::array<std::uint8_t, cp932::kLeadCount + 1> leads{};
        for (int lead = 0; lead < 256; ++lead)
            leads[cp932::kLeadSlot[lead]] = static_cast<std::uint8_t>(lead);
        return leads;
    }();
    if (index < 256)
        return static_cast<std::uint16_t>(index);
    return static_cast<std::uint16_t>(leadOfSlot[index / 256] << 8 | (index & 0xFF));
}

char32_t CharOfIndex(std::size_t index) {
    if (index < 256)
        return cp932::kSingleToUnicode[index];
    return cp932::kDoubleToUnicode[index - 256];
}

const MappingRules kWidening{WidthMapping::Full, KanaMapping::Keep, CaseMapping::Keep};

char32_t JoinedForm(char32_t u, char32_t mark) {
    char32_t joined = ComposeVoiced(WidenStep(kWidening, u), mark);
    return joined != 0 && InCodePage(joined) ? joined : 0;
}

struct JoinSlots {
    std::array<std::uint8_t, kIndexCount> slots{};

    JoinSlots() {
        std::size_t next = 1;
        for (std::size_t index = 0; index < kIndexCount; ++index) {
            char32_t u = CharOfIndex(index);
            if (u == cp932::kNone)
                continue;
            if (JoinedForm(u, kVoicedMark) == 0 && JoinedForm(u, kSemiVoicedMark) == 0)
                continue;
            if (next == kComposeSlotCount)
                throw std::logic_error("more joining kana than slots");
            slots[index] = static_cast<std::uint8_t>(next++);
        }
    }
};

const JoinSlots& TheJoinSlots() {
    static const JoinSlots slots;
    return slots;
}

// What a lead byte becomes when the byte after it completes no character
// with it: it reads as "・", as the system's decoder has it, and maps as one;
// the byte after it is a character of its own. Copied as it came, it could
// join the first byte of the next character's form into another character.
constexpr char32_t kLoneLeadByte = U'\u30FB';

void Build(const MappingRules& rules, MappingTable& table) {
    const std::uint32_t loneLead =
        EntryOfChars(AfterWidening(rules, WidenStep(rules, kLoneLeadByte)));
    for (std::size_t index = 0; index < kIndexCount; ++index) {
        char32_t u = CharOfIndex(index);
        if (u == cp932::kNone) {
            // A pair the code page assigns nothing to is copied whole, as is a
            // byte on its own that is no character. A lead byte and a byte that
            // cannot follow it are no pair: the entry 0 sends the caller back
            // to the lead byte alone.
            std::uint16_t code = CodeOfIndex(index);
            if (index >= 256)
                table.entries[index] =
                    cp932::IsTrailByte(static_cast<unsigned char>(code)) ? EntryOfCode(code, 0) : 0;
            else if (cp932::kLeadSlot[index] != 0)
                table.entries[index] = loneLead;
            else
                table.entries[index] = Entry(code, 1, 0);
            continue;
        }
        Chars chars = AfterWidening(rules, WidenStep(rules, u));
        table.entries[index] = chars.count == 1 && chars.c[0] == u
                                   ? EntryOfCode(CodeOfIndex(index), 0)
                                   : EntryOfChars(chars);
        if (rules.width != WidthMapping::Full)
            continue;
        std::uint8_t slot = JoinSlot(index);
        if (slot == 0)
            continue;
        table.entries[index] |= kJoinsMark;
        for (int mark = 0; mark < 2; ++mark) {
            char32_t joined = JoinedForm(u, mark == 0 ? kVoicedMark : kSemiVoicedMark);
            table.joined[slot][mark] = joined == 0 ? 0 : EntryOfChars(AfterWidening(rules, joined));
        }
    }
}

void AddAsciiForm(MappingTable& table) {
    unsigned lengths[0x80];
    for (std::uint32_t byte = 0; byte < 0x80; ++byte) {
        std::uint32_t entry = table.entries[byte];
        if (entry & kJoinsMark)
            throw std::logic_error("an ASCII character that joins a mark");
        lengths[byte] = Length(entry);
        table.asciiBytes[byte] = static_cast<std::uint8_t>(entry);
    }
    table.asciiForm = ascii_words::ClassifyAscii(lengths, table.asciiBytes, table.asciiShift);
    if (table.asciiForm != ascii_words::AsciiForm::Longer &&
        std::any_of(std::begin(table.entries), std::end(table.entries),
                    [](std::uint32_t entry) { return (entry & kJoinsMark) != 0; }))
        throw std::logic_error("a table that joins marks but keeps ASCII narrow");
}

bool Kept(std::uint32_t entry, std::uint32_t bytes, unsigned length) {
    return (entry & kBytesMask) == bytes && Length(entry) == length;
}

// The ranges that give the changed two-byte characters after `lead`, added
// to `vectors`; false, adding none, when they do not fit. Every pair keeps
// its length.
bool AddLeadRanges(const MappingTable& table, unsigned lead, Cp932Vectors& vectors) {
    Cp932Vectors::Range ranges[Cp932Vectors::kRanges];
    int count = 0;
    for (unsigned trail = 0; trail < 256; ++trail) {
        if (!cp932::IsTrailByte(static_cast<unsigned char>(trail)))
            continue;
        std::uint32_t entry = table.entries[cp932::kLeadSlot[lead] * 256 + trail];
        if (Kept(entry, lead | trail << 8, 2))
            continue;
        auto newLead = static_cast<std::uint8_t>(entry);
        auto offset = static_cast<std::uint8_t>((entry >> 8) - trail);
        Cp932Vectors::Range* last = count > 0 ? &ranges[count - 1] : nullptr;
        if (last != nullptr && last->last + 1u == trail && last->newLead == newLead &&
            last->offset == offset) {
            last->last = static_cast<std::uint8_t>(trail);
            continue;
        }
        if (vectors.count + count == Cp932Vectors::kRanges)
            return false;
        ranges[count++] = {static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail),
                           static_cast<std::uint8_t>(trail), newLead, offset};
    }
    std::copy(ranges, ranges + count, vectors.ranges + vectors.count);
    vectors.count += count;
    return true;
}

// True when every byte on its own that is not ASCII stays, and every pair
// of a lead byte and a byte that can follow it keeps its two bytes.
bool LengthsKept(const MappingTable& table) {
    for (unsigned byte = 0x80; byte < 0x100; ++byte) {
        if (cp932::kLeadSlot[byte] == 0) {
            if (!Kept(table.entries[byte], byte, 1))
                return false;
            continue;
        }
        for (unsigned trail = 0; trail < 256; ++trail) {
            if (cp932::IsTrailByte(static_cast<unsigned char>(trail)) &&
                Length(table.entries[cp932::kLeadSlot[byte] * 256 + trail]) != 2)
                return false;
        }
    }
    return true;
}

void AddVectors(MappingTable& table) {
    Cp932Vectors& vectors = table.vectors;
    vectors.count = 0;
    std::fill(std::begin(vectors.lowNibbles), std::end(vectors.lowNibbles), 0);
    vectors.usable = (table.asciiForm == ascii_words::AsciiForm::Unchanged ||
                      table.asciiForm == ascii_words::AsciiForm::Shifted) &&
                     LengthsKept(table);
    for (unsigned byte = 0x80; byte < 0x100 && vectors.usable; ++byte) {
        if (cp932::kLeadSlot[byte] != 0 && !AddLeadRanges(table, byte, vectors))
            high_byte_set::Add(vectors.lowNibbles, byte);
    }
}

// True when the walk of 64 bytes can make the form: none of its bytes after
// the first is 0, which stands for no byte there.
bool Makeable(std::uint32_t entry) {
    unsigned length = Length(entry);
    return length != 0 && (length < 2 || (entry & 0xFF00) != 0) &&
           (length < 3 || (entry & 0xFF0000) != 0);
}

// The form's second byte, or kOneByte.
std::uint8_t SecondOf(std::uint32_t entry) {
    return Length(entry) == 1 ? Cp932FormVectors::kOneByte : static_cast<std::uint8_t>(entry >> 8);
}

// True when the singles are ones the walk can make: a form of one or two
// bytes each; when widening, only kana on their own join a mark after them.
bool AddSingleForms(const MappingTable& table, Cp932FormVectors& vectors) {
    vectors.asciiStays = vectors.highSinglesStay = true;
    for (unsigned byte = 0; byte < 0x100; ++byte) {
        // A lead byte on its own is a lone lead byte, which the walk leaves.
        if (cp932::kLeadSlot[byte] != 0)
            continue;
        std::uint32_t entry = table.entries[byte];
        if (!Makeable(entry) || Length(entry) > 2)
            return false;
        vectors.singleFirst[byte] = static_cast<std::uint8_t>(entry);
        vectors.singleSecond[byte] = SecondOf(entry);
        if (!Kept(entry, byte, 1))
            (byte < 0x80 ? vectors.asciiStays : vectors.highSinglesStay) = false;
        if ((entry & kJoinsMark) == 0)
            continue;
        if (byte < 0xA0 || byte > 0xDF)
            return false;
        for (int mark = 0; mark < 2; ++mark) {
            std::uint32_t joined = table.joined[JoinSlot(byte)][mark];
            if (joined == 0)
                continue;
            auto offset = static_cast<std::uint8_t>((joined >> 8) - (entry >> 8));
            bool byOffset = Length(entry) == 2 && Length(joined) == 2 &&
                            (joined & 0xFF) == (entry & 0xFF) && offset != 0;
            vectors.joinedOffset[mark][byte & 0x3F] = byOffset ? offset : 0;
            vectors.apart[mark][byte & 0x3F] = byOffset ? 0 : 0xFF;
        }
    }
    return true;
}

// The pages of the first lead bytes whose pairs change; the lead bytes
// after them that change are left out, as are those with a form the walk
// cannot make.
void AddPageForms(const MappingTable& table, Cp932FormVectors& vectors) {
    for (unsigned lead = 0x80; lead < 0x100; ++lead) {
        unsigned slot = cp932::kLeadSlot[lead];
        if (slot == 0)
            continue;
        bool changes = false, makeable = true;
        for (unsigned trail = 0; trail < 256; ++trail) {
            // A byte that cannot follow a lead byte makes no pair: the walk
            // never looks it up.
            if (!cp932::IsTrailByte(static_cast<unsigned char>(trail)))
                continue;
            std::uint32_t entry = table.entries[slot * 256 + trail];
            changes = changes || !Kept(entry, lead | trail << 8, 2);
            makeable = makeable && Makeable(entry);
        }
        if (!changes)
            continue;
        if (!makeable || vectors.pageCount == Cp932FormVectors::kPages) {
            high_byte_set::Add(vectors.leftOutLeads, lead);
            continue;
        }
        int page = vectors.pageCount++;
        vectors.pageLeads[page] = static_cast<std::uint8_t>(lead);
        for (unsigned trail = 0; trail < 256; ++trail) {
            if (!cp932::IsTrailByte(static_cast<unsigned char>(trail)))
                continue;
            std::uint32_t entry = table.entries[slot * 256 + trail];
            vectors.pageFirst[page][trail] = static_cast<std::uint8_t>(entry);
            vectors.pageSecond[page][trail] = SecondOf(entry);
            vectors.pageThird[page][trail] = static_cast<std::uint8_t>(entry >> 16);
            vectors.pageHasThird[page] = vectors.pageHasThird[page] || Length(entry) == 3;
        }
    }
}

void AddFormVectors(MappingTable& table) {
    Cp932FormVectors& vectors = table.formVectors;
    vectors = {};
    if (!AddSingleForms(table, vectors))
        return;
    AddPageForms(table, vectors);
    vectors.asciiShifted =
        table.asciiForm == ascii_words::AsciiForm::Shifted && vectors.highSinglesStay;
    vectors.usable = true;
}

// Static storage: a table's pages are touched only once its rules are used.
std::array<MappingTable, kRuleChoices> tables;
std::array<std::once_flag, kRuleChoices> built;

} // namespace

std::uint8_t JoinSlot(std::size_t index) {
    return TheJoinSlots().slots[index];
}

const MappingTable& TableFor(const MappingRules& rules) {
    std::size_t choice = RuleChoice(rules);
    std::call_once(built[choice], [&] {
        Build(rules, tables[choice]);
        AddAsciiForm(tables[choice]);
        AddVectors(tables[choice]);
        AddFormVectors(tables[choice]);
    });
    return tables[choice];
}

} // namespace cp932_engine_table
