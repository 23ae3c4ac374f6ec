#include "conversion/conversion_modes.h"

#include <gtest/gtest.h>

namespace {

struct FlagCase {
    int width, kana, letterCase;
    DWORD flags;
};

void PrintTo(const FlagCase& c, std::ostream* os) {
    *os << "width " << c.width << ", kana " << c.kana << ", case " << c.letterCase;
}

class OptionGroups : public testing::TestWithParam<FlagCase> {};

TEST_P(OptionGroups, ChooseTheirFlags) {
    const FlagCase& c = GetParam();
    EXPECT_EQ(MappingFlags(c.width, c.kana, c.letterCase), c.flags);
}

INSTANTIATE_TEST_SUITE_P(
    Indexes, OptionGroups,
    testing::Values(FlagCase{0, 0, 0, LCMAP_HALFWIDTH | LCMAP_KATAKANA},
                    FlagCase{1, 1, 1, LCMAP_FULLWIDTH | LCMAP_HIRAGANA | LCMAP_LOWERCASE},
                    FlagCase{2, 2, 2, LCMAP_UPPERCASE},
                    // The case group has "no conversion" at index 0, the others at 2.
                    FlagCase{2, 2, 0, 0}, FlagCase{0, 2, 1, LCMAP_HALFWIDTH | LCMAP_LOWERCASE},
                    FlagCase{2, 0, 2, LCMAP_KATAKANA | LCMAP_UPPERCASE},
                    // No selection, or an index no option has: no flag.
                    FlagCase{-1, -1, -1, 0}, FlagCase{3, 3, 3, 0},
                    FlagCase{-1, 1, 3, LCMAP_HIRAGANA}));

} // namespace
