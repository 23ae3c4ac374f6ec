#pragma once

#include "text/ansi_string.h"

#include <cstddef>
#include <string>
#include <string_view>

// The program's code page is CP932, whatever the system locale. These are the
// only ways text crosses between it and the UTF-8 of the outside world.

// Encodes UTF-8 as CP932. A character with no CP932 form, and every byte of
// broken UTF-8, becomes "?". When `limit` is given the result is cut to at
// most `limit` bytes, without regard to character boundaries, and encoding
// stops as soon as that many bytes exist, so huge inputs cost only the limit.
AnsiString AnsiFromUtf8(std::string_view utf8, std::size_t limit = std::string::npos);

// Empty when `utf8` is well-formed and every character in it has a CP932 form,
// so that AnsiFromUtf8 encodes it without a "?"; otherwise the first fault, as
// "not valid UTF-8 (byte 0xFF)" or "U+00E9 has no CP932 form".
std::string Cp932EncodingFault(std::string_view utf8);

// True when `byte` is a lead byte of the code page (0x81-0x9F, 0xE0-0xFC).
bool IsLeadByte(char byte);

// The length, 1 or 2, of the CP932 character at text[at] (at < text.size()).
// It is 2 for a lead byte followed by a byte that can follow one
// (0x40-0xFC but 0x7F), whether the code page assigns the pair a character
// or not; any other lead byte is a character of its own and the byte after
// it starts the next one. Every reader of CP932 text splits it this way.
std::size_t CharLength(std::string_view text, std::size_t at);

// Decodes CP932 as UTF-8. A character that the code page does not assign
// (a pair without a character, a lead byte on its own, an unused byte)
// becomes one U+FFFD.
std::string Utf8FromAnsi(std::string_view ansi);
