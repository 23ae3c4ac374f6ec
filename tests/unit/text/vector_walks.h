#pragma once

#include "text/text_mapping.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

// Each level of the engines' vector walks, so that the walks that processors
// with fewer instructions take are checked on any processor.
inline auto EveryVectorWalk() {
    return testing::Values(VectorWalks::None, VectorWalks::Avx2, VectorWalks::All);
}

inline std::string NameOf(VectorWalks walks) {
    switch (walks) {
    case VectorWalks::None:
        return "NoVectors";
    case VectorWalks::Avx2:
        return "Avx2";
    case VectorWalks::All:
        break;
    }
    return "Vectors";
}

inline std::string VectorWalksName(const testing::TestParamInfo<VectorWalks>& walks) {
    return NameOf(walks.param);
}

// How GoogleTest shows the parameter (in place of its bytes).
inline void PrintTo(VectorWalks walks, std::ostream* out) {
    *out << NameOf(walks);
}
