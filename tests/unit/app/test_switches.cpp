#include "../case_name.h"
#include "app/switches.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using TTarget = TSwitchEffect::TTarget;

struct TSwitchCase {
    const char* Argument;
    std::optional<TSwitchEffect> Expected;
};

void PrintTo(const TSwitchCase& c, std::ostream* os) {
    *os << Quoted(c.Argument);
}

class SwitchEffectTest : public testing::TestWithParam<TSwitchCase> {};

TEST_P(SwitchEffectTest, MapsArgumentToEffect) {
    EXPECT_EQ(SwitchEffect(GetParam().Argument), GetParam().Expected) << GetParam().Argument;
}

const TSwitchEffect Group1Full{TTarget::RadioGroup1, 1};
const TSwitchEffect Group1None{TTarget::RadioGroup1, 2};
const TSwitchEffect Group2Hiragana{TTarget::RadioGroup2, 1};
const TSwitchEffect Group2None{TTarget::RadioGroup2, 2};
const TSwitchEffect Group3Lower{TTarget::RadioGroup3, 1};
const TSwitchEffect Group3Upper{TTarget::RadioGroup3, 2};
const TSwitchEffect ImeOpen{TTarget::Edit1ImeOpen, 0};

INSTANTIATE_TEST_SUITE_P(
    Table, SwitchEffectTest,
    testing::Values(
        // Every switch byte, with either lead-in.
        TSwitchCase{"/2", Group1Full}, TSwitchCase{"-3", Group1None},
        TSwitchCase{"/h", Group2Hiragana}, TSwitchCase{"/m", Group2None},
        TSwitchCase{"-l", Group3Lower}, TSwitchCase{"/u", Group3Upper}, TSwitchCase{"/i", ImeOpen},
        // Capitals count as small letters; the rest of the argument is never read.
        TSwitchCase{"/U", Group3Upper}, TSwitchCase{"-H", Group2Hiragana},
        TSwitchCase{"/help", Group2Hiragana}, TSwitchCase{"/hl", Group2Hiragana},
        TSwitchCase{"/I", ImeOpen},
        // Blanks and control bytes around the switch are trimmed.
        TSwitchCase{" /u ", Group3Upper}, TSwitchCase{"\t\r\n-l\x01", Group3Lower},
        // Not switches.
        TSwitchCase{"--u", std::nullopt}, TSwitchCase{"/", std::nullopt},
        TSwitchCase{"-", std::nullopt}, TSwitchCase{"   ", std::nullopt},
        TSwitchCase{"", std::nullopt}, TSwitchCase{"/ u", std::nullopt},
        TSwitchCase{"/1", std::nullopt}, TSwitchCase{"/k", std::nullopt},
        TSwitchCase{"/n", std::nullopt}, TSwitchCase{"u", std::nullopt},
        TSwitchCase{"file.txt", std::nullopt}, TSwitchCase{"x/u", std::nullopt},
        // A full-width solidus (CP932 0x81 0x5E) is no lead-in.
        TSwitchCase{"\x81\x5Eu", std::nullopt},
        // A byte of 128 or more after the lead-in is taken unchanged, and is no switch.
        TSwitchCase{"/\xC8", std::nullopt}, TSwitchCase{"/\x82\xA0", std::nullopt}));

} // namespace
