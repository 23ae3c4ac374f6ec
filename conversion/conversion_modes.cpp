/*
 * Builds the flags one group at a time: indices (1, 2, 2) give LCMAP_FULLWIDTH | LCMAP_UPPERCASE
 * with no kana flag.
 */
#include "conversion/conversion_modes.h"

DWORD MappingFlags(int widthIndex, int kanaIndex, int caseIndex) {
    DWORD flags = 0;
    if (widthIndex == 0)
        flags |= LCMAP_HALFWIDTH;
    else if (widthIndex == 1)
        flags |= LCMAP_FULLWIDTH;
    if (kanaIndex == 0)
        flags |= LCMAP_KATAKANA;
    else if (kanaIndex == 1)
        flags |= LCMAP_HIRAGANA;
    if (caseIndex == 1)
        flags |= LCMAP_LOWERCASE;
    else if (caseIndex == 2)
        flags |= LCMAP_UPPERCASE;
    return flags;
}
