#pragma once

#include <cstddef>
#include <cstdint>

// The few UTF-8 steps the code page and the mapping service need, on raw
// bytes and without allocation.
namespace utf8 {

enum class Sequence {
    Valid,     // a well-formed character
    Invalid,   // the first byte starts no well-formed character
    Truncated, // the bytes so far begin a character that the end cuts off
};

struct Decoded {
    Sequence kind;
    char32_t codePoint; // for Valid
    int length;         // bytes of the character for Valid, else 1
};

// Reads one character at `p` (p < end), following the well-formed byte
// sequences of Unicode: no overlong forms, no surrogates, nothing above
// U+10FFFF.
inline Decoded Decode(const unsigned char* p, const unsigned char* end) {
    unsigned b0 = p[0];
    if (b0 < 0x80)
        return {Sequence::Valid, b0, 1};
    int length;
    char32_t cp;
    unsigned low = 0x80, high = 0xBF; // allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        cp = b0 & 0x0F;
        if (b0 == 0xE0)
            low = 0xA0;
        else if (b0 == 0xED)
            high = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        cp = b0 & 0x07;
        if (b0 == 0xF0)
            low = 0x90;
        else if (b0 == 0xF4)
            high = 0x8F;
    } else {
        return {Sequence::Invalid, 0, 1};
    }
    for (int i = 1; i < length; ++i) {
        if (p + i == end)
            return {Sequence::Truncated, 0, 1};
        unsigned b = p[i];
        if (b < low || b > high)
            return {Sequence::Invalid, 0, 1};
        low = 0x80;
        high = 0xBF;
        cp = (cp << 6) | (b & 0x3F);
    }
    return {Sequence::Valid, cp, length};
}

// Writes the UTF-8 form of a valid code point; returns its length (1 to 4).
inline int Encode(char32_t cp, char* out) {
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (cp >> 18));
    out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}

} // namespace utf8
