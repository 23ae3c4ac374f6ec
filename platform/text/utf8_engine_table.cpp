#include "text/utf8_engine_table.h"

#include "text/high_byte_set.h"
#include "text/unicode_rules.h"
#include "text/utf8.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <mutex>
#include <span>
#include <stdexcept>

namespace utf8_engine_table {

namespace {

using namespace unicode_rules;
using unicode_tables::CodePair;

struct Chars {
    std::array<char32_t, 2> c{};
    int count = 0;
};

// The pair lists a choice of rules maps by; empty for a group it keeps.
struct RuleLists {
    std::span<const CodePair> widen, kana, narrow, letterCase;
};

RuleLists ListsOf(const MappingRules& rules) {
    using namespace unicode_tables;
    RuleLists lists;
    if (rules.width == WidthMapping::Full)
        lists.widen = kWiden;
    if (rules.width == WidthMapping::Half)
        lists.narrow = kNarrow;
    if (rules.kana == KanaMapping::Katakana)
        lists.kana = kToKatakana;
    if (rules.kana == KanaMapping::Hiragana)
        lists.kana = kToHiragana;
    if (rules.letterCase == CaseMapping::Upper)
        lists.letterCase = kToUpper;
    if (rules.letterCase == CaseMapping::Lower)
        lists.letterCase = kToLower;
    return lists;
}

// A kana with a mark that has no narrow form of its own narrows as its
// plain kana and the mark (ガ gives ｶﾞ); one without a narrow plain kana
// stays whole (が, ヾ).
Chars Narrowed(const RuleLists& lists, char32_t u) {
    if (char32_t narrow = Counterpart(lists.narrow, u); narrow != u)
        return {{narrow, 0}, 1};
    Split split = SplitVoiced(u);
    char32_t base = Counterpart(lists.narrow, split.base);
    if (split.mark == 0 || base == split.base)
        return {{u, 0}, 1};
    return {{base, Counterpart(lists.narrow, split.mark)}, 2};
}

// Everything after widening, which is the only step that looks at the next
// character: the kana rule, narrowing, then the case rule.
Chars AfterWidening(const RuleLists& lists, char32_t u) {
    Chars chars = Narrowed(lists, Counterpart(lists.kana, u));
    for (int i = 0; i < chars.count; ++i)
        chars.c[i] = Counterpart(lists.letterCase, chars.c[i]);
    return chars;
}

Chars Mapped(const RuleLists& lists, char32_t u) {
    return AfterWidening(lists, Counterpart(lists.widen, u));
}

unsigned Utf8Length(char32_t u) {
    char bytes[4];
    return static_cast<unsigned>(utf8::Encode(u, bytes));
}

std::uint64_t FormOf(const Chars& chars) {
    char text[8];
    unsigned length = 0;
    for (int i = 0; i < chars.count; ++i)
        length += static_cast<unsigned>(utf8::Encode(chars.c[i], text + length));
    if (length > kSlotShift / 8)
        throw std::logic_error("a mapped form longer than an entry holds");
    std::uint64_t form = static_cast<std::uint64_t>(length) << kLengthShift;
    for (unsigned i = 0; i < length; ++i)
        form |= static_cast<std::uint64_t>(static_cast<unsigned char>(text[i])) << (8 * i);
    return form;
}

// The form of `chars` standing for `sourceLength` bytes of text, within the
// growth that velnor-convert's result buffer allows.
std::uint64_t FormFor(const Chars& chars, unsigned sourceLength) {
    std::uint64_t form = FormOf(chars);
    if (LengthOf(form) > unicode_tables::kLargestGrowth * sourceLength)
        throw std::logic_error("a mapped form grows more than the tables say");
    return form;
}

// The entry of `u` mapped to `chars`: 0 when they are `u` itself.
std::uint64_t EntryOf(char32_t u, const Chars& chars) {
    std::uint64_t own = FormOf({{u, 0}, 1});
    std::uint64_t form = FormFor(chars, LengthOf(own));
    auto change = static_cast<std::uint8_t>(LengthOf(form) - LengthOf(own));
    return ((form ^ own) & kBytesMask) | static_cast<std::uint64_t>(change) << kLengthShift;
}

// Every character some rule concerns: all others stay as they are.
std::vector<char32_t> ConcernedCharacters(const RuleLists& lists) {
    std::vector<char32_t> characters;
    for (auto list : {lists.widen, lists.kana, lists.narrow, lists.letterCase}) {
        for (const CodePair& pair : list)
            characters.push_back(pair.from);
    }
    for (const auto& kana : unicode_tables::kVoicedKana) {
        if (!lists.widen.empty() || !lists.narrow.empty())
            characters.push_back(kana.base);
        if (!lists.narrow.empty())
            characters.push_back(kana.composed);
    }
    std::sort(characters.begin(), characters.end());
    characters.erase(std::unique(characters.begin(), characters.end()), characters.end());
    return characters;
}

// Joins `u` with each mark it takes, if any; returns its slot or 0.
// Widening joins any mark; narrowing only a combining one, so that a kana
// and a combining mark narrow as the kana they make (が as が stays whole,
// never かﾞ), while a spacing mark stays a character of its own.
unsigned AddJoinedForms(const RuleLists& lists, char32_t u, Utf8MappingTable& table) {
    constexpr unsigned kMarkLength = 3; // every joining mark is three bytes in UTF-8
    std::array<std::uint64_t, kMarkKinds> forms{};
    bool joins = false;
    for (int mark : {kVoiced, kSemiVoiced, kCombiningVoiced, kCombiningSemiVoiced}) {
        bool combiningMark = mark == kCombiningVoiced || mark == kCombiningSemiVoiced;
        if (lists.widen.empty() && !combiningMark)
            continue;
        bool voiced = mark == kVoiced || mark == kCombiningVoiced;
        char32_t combining = voiced ? kCombiningVoicedMark : kCombiningSemiVoicedMark;
        char32_t joined = ComposeVoiced(Counterpart(lists.widen, u), combining);
        if (joined == 0)
            continue;
        forms[mark] = FormFor(AfterWidening(lists, joined), Utf8Length(u) + kMarkLength);
        joins = true;
    }
    if (!joins)
        return 0;
    if (table.joined.size() > 0xFF)
        throw std::logic_error("more joining kana than slots");
    table.joined.push_back(forms);
    return static_cast<unsigned>(table.joined.size() - 1);
}

void Build(const RuleLists& lists, Utf8MappingTable& table) {
    unsigned lengths[0x80];
    for (char32_t u = 0; u < 0x80; ++u) {
        table.ascii[u] = FormFor(Mapped(lists, u), 1);
        table.asciiBytes[u] = static_cast<unsigned char>(table.ascii[u]);
        lengths[u] = LengthOf(table.ascii[u]);
    }
    table.asciiForm = ascii_words::ClassifyAscii(lengths, table.asciiBytes, table.asciiShift);
    table.joins = !lists.widen.empty()    ? JoinedMarks::Any
                  : !lists.narrow.empty() ? JoinedMarks::Combining
                                          : JoinedMarks::None;
    table.entries.assign(kBlockSize, 0);
    table.joined.assign(1, {});
    for (char32_t u : ConcernedCharacters(lists)) {
        if (u < 0x80)
            continue;
        std::uint32_t& start = table.blockStart[u >> kBlockBits];
        if (start == 0) {
            start = static_cast<std::uint32_t>(table.entries.size());
            table.entries.resize(table.entries.size() + kBlockSize);
        }
        std::uint64_t entry = EntryOf(u, Mapped(lists, u));
        if (table.joins != JoinedMarks::None)
            entry |= static_cast<std::uint64_t>(AddJoinedForms(lists, u, table)) << kSlotShift;
        table.entries[start + (u & (kBlockSize - 1))] = entry;
    }
}

// True when no character from `first` to `last` changes or joins a mark.
bool AllStay(const Utf8MappingTable& table, char32_t first, char32_t last) {
    for (char32_t block = first >> kBlockBits; block <= last >> kBlockBits; ++block) {
        if (block >= kBlockCount)
            break;
        if (table.blockStart[block] == 0)
            continue;
        const char32_t start = block << kBlockBits;
        for (char32_t u = std::max(first, start);
             u <= std::min<char32_t>(last, start + kBlockSize - 1); ++u) {
            if (table.EntryOf(u) != 0)
                return false;
        }
    }
    return true;
}

void AddKeptBytes(Utf8MappingTable& table) {
    for (unsigned byte = 0; byte < 256; ++byte) {
        bool kept = true;
        if (byte < 0x80) {
            kept = table.ascii[byte] == (std::uint64_t{1} << kLengthShift | byte);
        } else if (byte >= 0xC2 && byte < 0xF5) {
            // The characters a lead byte of 2, 3 or 4 bytes starts.
            unsigned shift = byte < 0xE0 ? 6 : byte < 0xF0 ? 12 : 18;
            unsigned lead = byte & (0x7F >> (shift / 6 + 1));
            char32_t first = static_cast<char32_t>(lead) << shift;
            kept = AllStay(table, first, first + (char32_t{1} << shift) - 1);
        }
        table.kept[byte] = kept ? 1 : 0;
    }
}

// The ranges by which the characters of the 256-character page from
// `page`, three bytes each, move within it, into `ranges`; false when some
// change another way or more ranges than there are would be needed.
bool PageRanges(const Utf8MappingTable& table, char32_t page, Utf8Vectors::Range* ranges) {
    for (int i = 0; i < Utf8Vectors::kRanges; ++i)
        ranges[i] = {1, 0, 0};
    int used = 0;
    for (unsigned low = 0; low < 256; ++low) {
        std::uint64_t entry = table.EntryOf(page + low);
        if (entry == 0)
            continue;
        if (LengthChangeOf(entry) != 0 || SlotOf(entry) != 0)
            return false;
        char text[4];
        utf8::Encode(page + low, text);
        unsigned char form[3];
        for (int i = 0; i < 3; ++i)
            form[i] = static_cast<unsigned char>(text[i] ^ (entry >> (8 * i)));
        utf8::Decoded mapped = utf8::Decode(form, form + 3);
        if (mapped.kind != utf8::Sequence::Valid || (mapped.codePoint & ~0xFFu) != page)
            return false;
        auto offset = static_cast<std::uint8_t>(mapped.codePoint - page - low);
        Utf8Vectors::Range* last = used > 0 ? &ranges[used - 1] : nullptr;
        if (last != nullptr && last->last + 1u == low && last->offset == offset) {
            last->last = static_cast<std::uint8_t>(low);
            continue;
        }
        if (used == Utf8Vectors::kRanges)
            return false;
        ranges[used++] = {static_cast<std::uint8_t>(low), static_cast<std::uint8_t>(low), offset};
    }
    return true;
}

void AddVectors(Utf8MappingTable& table) {
    Utf8Vectors& vectors = table.vectors;
    vectors.usable =
        table.joins == JoinedMarks::None && (table.asciiForm == ascii_words::AsciiForm::Unchanged ||
                                             table.asciiForm == ascii_words::AsciiForm::Shifted);
    // E3 and EF lead the two pages, whose other characters must all stay.
    bool kana = AllStay(table, 0x3100, 0x3FFF) && PageRanges(table, 0x3000, vectors.kana);
    bool forms = AllStay(table, 0xF000, 0xFEFF) && PageRanges(table, 0xFF00, vectors.forms);
    std::fill(std::begin(vectors.lowNibbles), std::end(vectors.lowNibbles), 0);
    for (unsigned byte = 0x80; byte < 0x100; ++byte) {
        bool mapped = table.kept[byte] != 0 || (byte == 0xE3 && kana) || (byte == 0xEF && forms);
        if (!mapped)
            high_byte_set::Add(vectors.lowNibbles, byte);
    }
}

struct KindedForm {
    std::uint8_t low;
    std::uint8_t kind;
};

constexpr KindedForm kUnmappedForm{0, Utf8FormVectors::kUnmapped};

// A form as Utf8FormVectors holds it, or kUnmappedForm: one character in
// ASCII, U+30xx or U+FFxx, and when `marks` a half-width mark after it.
KindedForm KindOf(std::uint64_t form, bool marks) {
    unsigned char bytes[8]{};
    const unsigned length = LengthOf(form);
    for (unsigned i = 0; i < length; ++i)
        bytes[i] = static_cast<unsigned char>(form >> (8 * i));
    utf8::Decoded first = utf8::Decode(bytes, bytes + length);
    if (first.kind != utf8::Sequence::Valid)
        return kUnmappedForm;
    unsigned kind = 0;
    if (static_cast<unsigned>(first.length) < length) {
        utf8::Decoded mark = utf8::Decode(bytes + first.length, bytes + length);
        if (!marks || mark.kind != utf8::Sequence::Valid ||
            static_cast<unsigned>(first.length + mark.length) != length)
            return kUnmappedForm;
        if (mark.codePoint == 0xFF9E)
            kind |= Utf8FormVectors::kVoicedAfter;
        else if (mark.codePoint == 0xFF9F)
            kind |= Utf8FormVectors::kSemiVoicedAfter;
        else
            return kUnmappedForm;
    }
    const char32_t u = first.codePoint;
    if (u < 0x80)
        kind |= Utf8FormVectors::kAsciiPage;
    else if ((u >> 8) == 0x30)
        kind |= Utf8FormVectors::kKanaPage;
    else if ((u >> 8) == 0xFF)
        kind |= Utf8FormVectors::kFormsPage;
    else
        return kUnmappedForm;
    return {static_cast<std::uint8_t>(u & 0xFF), static_cast<std::uint8_t>(kind)};
}

// How a kana whose own form is `form` joins the marks after it, by the
// forms it makes with them (`joined`, as the table's): a kind's bits, or
// kUnmapped when the vectors cannot make one. The vectors tell marks apart
// only as voiced or semi-voiced.
std::uint8_t JoinsOf(const std::array<std::uint64_t, kMarkKinds>& joined, KindedForm form,
                     std::uint8_t* joinedApart) {
    std::uint8_t joins = 0;
    const struct {
        int mark, sameMark;
        unsigned after; // how far after the kana's own form the joined one is
        std::uint8_t joins;
    } marks[] = {{kVoiced, kCombiningVoiced, 1, Utf8FormVectors::kJoinsVoiced},
                 {kSemiVoiced, kCombiningSemiVoiced, 2, Utf8FormVectors::kJoinsSemiVoiced}};
    for (const auto& mark : marks) {
        if (joined[mark.mark] == 0 && joined[mark.sameMark] == 0)
            continue;
        KindedForm made = KindOf(joined[mark.mark], false);
        if (joined[mark.mark] != joined[mark.sameMark] || made.kind != Utf8FormVectors::kKanaPage ||
            (form.kind & Utf8FormVectors::kPageBits) != Utf8FormVectors::kKanaPage)
            return Utf8FormVectors::kUnmapped;
        joins |= mark.joins;
        if (made.low == form.low + mark.after)
            continue;
        // Voiced alone, one joined form for each own form.
        std::uint8_t& apart = joinedApart[form.low];
        if (mark.mark != kVoiced || (apart != 0 && apart != made.low))
            return Utf8FormVectors::kUnmapped;
        apart = made.low;
        joins |= Utf8FormVectors::kJoinsApart;
    }
    return joins;
}

// The forms of a page's characters; when widening, with the marks that
// join them (any of ﾞ ゛ ゙ and ﾟ ゜ ゚).
void AddPageForms(const Utf8MappingTable& table, char32_t page, std::uint8_t* lows,
                  std::uint8_t* kinds, std::uint8_t* joinedApart) {
    const bool widening = table.joins == JoinedMarks::Any;
    for (unsigned low = 0; low < 256; ++low) {
        const char32_t u = page + low;
        const std::uint64_t entry = table.EntryOf(u);
        const std::uint64_t own = FormOf({{u, 0}, 1});
        KindedForm form = KindOf(FormByEntry(own, LengthOf(own), entry), !widening);
        if (unsigned slot = SlotOf(entry); slot != 0 && widening)
            form.kind |= JoinsOf(table.joined[slot], form, joinedApart);
        lows[low] = form.low;
        kinds[low] = form.kind;
    }
}

void AddFormVectors(Utf8MappingTable& table) {
    Utf8FormVectors& vectors = table.formVectors;
    vectors.usable = table.joins != JoinedMarks::None;
    if (!vectors.usable)
        return;
    const bool widening = table.joins == JoinedMarks::Any;
    for (unsigned byte = 0; byte < 0x80; ++byte) {
        KindedForm form = KindOf(table.ascii[byte], false);
        // Narrowing leaves each byte two places of output: one byte.
        if (!widening && (form.kind & Utf8FormVectors::kPageBits) != Utf8FormVectors::kAsciiPage)
            form = kUnmappedForm;
        vectors.asciiLow[byte] = form.low;
        vectors.asciiKind[byte] = form.kind;
    }
    std::fill(std::begin(vectors.joinedApart), std::end(vectors.joinedApart), 0);
    AddPageForms(table, 0x3000, vectors.kanaLow, vectors.kanaKind, vectors.joinedApart);
    AddPageForms(table, 0xFF00, vectors.formsLow, vectors.formsKind, vectors.joinedApart);
    if (!widening) {
        // A combining mark joins the kana before it, which the walk of one
        // character at a time does.
        vectors.kanaKind[kCombiningVoicedMark & 0xFF] = Utf8FormVectors::kUnmapped;
        vectors.kanaKind[kCombiningSemiVoicedMark & 0xFF] = Utf8FormVectors::kUnmapped;
    }
    // E2 leads no page, but general punctuation (“ ” …), which stays.
    const struct {
        char32_t first;
        unsigned pageSeconds; // the page's second bytes from 0x80, past 63 for none
    } seconds[] = {{0x2000, 64}, {0x3000, 0}, {0xF000, 0x3C}};
    std::fill(std::begin(vectors.secondBytes), std::end(vectors.secondBytes),
              Utf8FormVectors::kSecondUnmapped);
    for (unsigned lead = 0; lead < std::size(seconds); ++lead) {
        for (unsigned second = 0; second < 64; ++second) {
            const char32_t first = seconds[lead].first + second * 64;
            vectors.secondBytes[64 * lead + second] =
                second - seconds[lead].pageSeconds < 4 ? Utf8FormVectors::kSecondInPage
                : AllStay(table, first, first + 63)    ? Utf8FormVectors::kSecondStays
                                                       : Utf8FormVectors::kSecondUnmapped;
        }
    }
    std::fill(std::begin(vectors.lowNibbles), std::end(vectors.lowNibbles), 0);
    for (unsigned byte = 0xC0; byte < 0x100; ++byte) {
        // Leads of well-formed characters only: of two bytes from C2, of
        // three but E0 and ED, which may start ill-formed ones.
        bool wellFormed =
            (byte >= 0xC2 && byte < 0xE0) || (byte >= 0xE1 && byte < 0xF0 && byte != 0xED);
        bool mapped =
            wellFormed && (byte == 0xE2 || byte == 0xE3 || byte == 0xEF || table.kept[byte] != 0);
        if (!mapped)
            high_byte_set::Add(vectors.lowNibbles, byte);
    }
}

// Made on first use: constructing all of them would cost every run's start.
std::array<std::unique_ptr<Utf8MappingTable>, kRuleChoices> tables;
std::array<std::once_flag, kRuleChoices> built;

} // namespace

const Utf8MappingTable& Utf8TableFor(const MappingRules& rules) {
    std::size_t choice = RuleChoice(rules);
    std::call_once(built[choice], [&] {
        auto table = std::make_unique<Utf8MappingTable>();
        Build(ListsOf(rules), *table);
        AddKeptBytes(*table);
        AddVectors(*table);
        AddFormVectors(*table);
        tables[choice] = std::move(table);
    });
    return *tables[choice];
}

} // namespace utf8_engine_table
