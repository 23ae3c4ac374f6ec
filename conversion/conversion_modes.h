#pragma once

#include "text/lc_map_string.h"

// The mapping flags the three option groups stand for: width (RadioGroup1:
// half, full, none), kana (RadioGroup2: katakana, hiragana, none) and case
// (RadioGroup3: none, lower, upper). Any other index, such as -1 for a group
// without a selection, adds no flag.
DWORD MappingFlags(int widthIndex, int kanaIndex, int caseIndex);
