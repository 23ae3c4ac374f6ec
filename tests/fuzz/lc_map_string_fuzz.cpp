// Random bytes through the mapping service with any flag set and any
// capacity: it must not crash, must write nothing past the capacity or past
// its own result, must agree with itself, must give byte for byte what the
// plain one-character-at-a-time reference gives, and must map a text cut in
// two pieces exactly as the whole.
#include "text/lc_map_string.h"
#include "text/text_mapping.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "mapping service fault: %s\n", what);
        std::abort();
    }
}

constexpr unsigned char kUnwritten = 0xA5;

DWORD FlagsOf(const std::uint8_t* data) {
    constexpr DWORD kFlags[] = {LCMAP_LOWERCASE, LCMAP_UPPERCASE, LCMAP_HIRAGANA,
                                LCMAP_KATAKANA,  LCMAP_HALFWIDTH, LCMAP_FULLWIDTH};
    DWORD flags = 0;
    for (int i = 0; i < 6; ++i) {
        if (data[0] & (1u << i))
            flags |= kFlags[i];
    }
    // Now and then a flag the service does not know.
    if (data[0] & 0x80)
        flags |= static_cast<DWORD>(data[1]) << 24;
    return flags;
}

// Maps into a heap block of exactly `capacity` bytes followed by a canary
// block. Capacity 0 asks only for the size and must write nothing.
int MapOnce(DWORD flags, const char* source, int size, int capacity, std::vector<char>& result) {
    constexpr std::size_t kCanary = 16;
    std::size_t room = static_cast<std::size_t>(capacity);
    std::unique_ptr<char[]> dest(new char[room + kCanary]);
    std::memset(dest.get(), kUnwritten, room + kCanary);
    int n = LCMapStringA(GetUserDefaultLCID(), flags, source, size, dest.get(), capacity);
    Require(n >= 0 && (capacity == 0 || n <= capacity), "result outside 0..capacity");
    std::size_t written = capacity == 0 ? 0 : static_cast<std::size_t>(n);
    for (std::size_t i = written; i < room + kCanary; ++i) {
        if (n != 0 || i >= room)
            Require(static_cast<unsigned char>(dest[i]) == kUnwritten, "byte written past the end");
    }
    result.assign(dest.get(), dest.get() + written);
    return n;
}

using Mapper = MappingStep (*)(const MappingRules&, std::string_view, char*, std::size_t, bool);

// The fast path and the reference into heap blocks of exactly `capacity`
// bytes (one for 0), so that a write past it shows: the same step, the same
// bytes, and nothing written after them.
void RequireSameAsReference(Mapper fast, Mapper reference, const MappingRules& rules,
                            std::string_view text, std::size_t capacity, bool final) {
    std::size_t room = std::max<std::size_t>(capacity, 1);
    std::unique_ptr<char[]> fastOut(new char[room]);
    std::unique_ptr<char[]> referenceOut(new char[room]);
    std::memset(fastOut.get(), kUnwritten, room);
    std::memset(referenceOut.get(), kUnwritten, room);
    MappingStep got = fast(rules, text, fastOut.get(), capacity, final);
    MappingStep expected = reference(rules, text, referenceOut.get(), capacity, final);
    Require(got.consumed == expected.consumed && got.written == expected.written &&
                got.fits == expected.fits,
            "the fast path stops elsewhere than the reference");
    Require(std::memcmp(fastOut.get(), referenceOut.get(), room) == 0,
            "the fast path writes other bytes than the reference");
    for (std::size_t i = got.written; i < room; ++i)
        Require(static_cast<unsigned char>(fastOut[i]) == kUnwritten, "a write past the result");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4)
        return 0;
    DWORD flags = FlagsOf(data);
    int capacity = (data[2] << 8 | data[3]) % 4200;
    // The source gets a block of its own, so a read past it shows too.
    std::vector<char> source(data + 4, data + size);
    int sourceSize = static_cast<int>(source.size());

    std::vector<char> first, second;
    int n = MapOnce(flags, source.data(), sourceSize, capacity, first);
    MapOnce(flags, source.data(), sourceSize, capacity, second);
    Require(first == second, "two calls disagree");

    int needed = LCMapStringA(GetUserDefaultLCID(), flags, source.data(), sourceSize, nullptr, 0);
    if (n > 0 || capacity == 0) {
        Require(needed == n, "the size query disagrees with the mapping");
    } else if (needed > 0 && capacity > 0) {
        Require(needed > capacity, "failed although the result fits");
    }

    MappingRules rules{static_cast<WidthMapping>(data[1] % 3),
                       static_cast<KanaMapping>(data[2] % 3),
                       static_cast<CaseMapping>(data[3] % 3)};
    std::string_view text(source.data(), source.size());
    // At each level of the vector walks that the processor has.
    for (VectorWalks walks : {VectorWalks::All, VectorWalks::Avx2, VectorWalks::None}) {
        AllowVectorWalks(walks);
        for (std::size_t room : {static_cast<std::size_t>(capacity), text.size() * 3 + 8}) {
            for (bool final : {true, false}) {
                RequireSameAsReference(MapCp932, MapCp932Reference, rules, text, room, final);
                RequireSameAsReference(MapUtf8, MapUtf8Reference, rules, text, room, final);
            }
        }
    }
    AllowVectorWalks(VectorWalks::All);

    if (needed > 0) {
        // The same text in two pieces, through the engine underneath.
        std::size_t cut = data[1] % (text.size() + 1);
        std::vector<char> whole(text.size() * 3 + 1), pieces(text.size() * 3 + 1);
        MappingStep all = MapCp932(rules, text, whole.data(), whole.size());
        MappingStep head =
            MapCp932(rules, text.substr(0, cut), pieces.data(), pieces.size(), false);
        MappingStep tail = MapCp932(rules, text.substr(head.consumed), pieces.data() + head.written,
                                    pieces.size() - head.written);
        Require(all.fits && head.fits && tail.fits, "a result three times the source did not fit");
        Require(head.written + tail.written == all.written &&
                    std::memcmp(whole.data(), pieces.data(), all.written) == 0,
                "pieces map differently from the whole");
        MappingStep utf8 = MapUtf8(rules, text, whole.data(), whole.size());
        Require(utf8.fits && utf8.consumed == text.size(), "UTF-8 mapping stopped early");
        head = MapUtf8(rules, text.substr(0, cut), pieces.data(), pieces.size(), false);
        tail = MapUtf8(rules, text.substr(head.consumed), pieces.data() + head.written,
                       pieces.size() - head.written);
        Require(head.written + tail.written == utf8.written &&
                    std::memcmp(whole.data(), pieces.data(), utf8.written) == 0,
                "UTF-8 pieces map differently from the whole");
    }
    return 0;
}
