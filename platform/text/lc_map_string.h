#pragma once

#include <cstdint>

// The locale mapping service of the system the program was made for, with
// its call contract. Only the Japanese locale's rules exist here: every
// locale id maps by them.

using LCID = std::uint32_t;
using DWORD = std::uint32_t;

inline constexpr DWORD LCMAP_LOWERCASE = 0x00000100;
inline constexpr DWORD LCMAP_UPPERCASE = 0x00000200;
inline constexpr DWORD LCMAP_HIRAGANA = 0x00100000;
inline constexpr DWORD LCMAP_KATAKANA = 0x00200000;
inline constexpr DWORD LCMAP_HALFWIDTH = 0x00400000;
inline constexpr DWORD LCMAP_FULLWIDTH = 0x00800000;

// Always Japanese (Japan), 0x0411: the program is made for it, whatever the
// system's own locale says.
LCID GetUserDefaultLCID();

// Maps cchSrc CP932 bytes at lpSrcStr by dwMapFlags into lpDestStr and
// returns the number of bytes written, or 0 when it fails. A cchSrc of -1
// means lpSrcStr ends at its first zero byte, which is mapped as well.
// A cchDest of 0 writes nothing and returns the size the result needs.
//
// It fails on an empty source; on a result longer than cchDest; on a flag
// outside the six above or two opposite flags together; on a null or
// overlapping buffer. With no flag at all it copies the source. Nothing is
// written past cchDest bytes, nor past the result's own end; after a failure
// the first cchDest bytes may hold part of the result.
int LCMapStringA(LCID Locale, DWORD dwMapFlags, const char* lpSrcStr, int cchSrc, char* lpDestStr,
                 int cchDest);
