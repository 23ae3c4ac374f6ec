/*
 * Converts text between UTF-8 and CP932 through the cp932 tables. CharAt splits CP932 text the
 * same way for CharLength and Utf8FromAnsi. AnsiFromUtf8 and Cp932EncodingFault decode UTF-8 alike
 * and look up each code point's code.
 */
#include "text/code_page.h"

#include "text/cp932_tables.h"
#include "text/utf8.h"

#include <algorithm>
#include <cstdio>

namespace {

struct Cp932Char {
    std::uint16_t codePoint; // cp932::kNone for bytes that are no assigned character
    std::size_t length;
};

// A lead byte takes the next byte only if there is one and it is a trail byte. Such a pair keeps
// length 2 even when its lookup is kNone. Otherwise the lead byte alone goes through the
// single-byte table.
Cp932Char CharAt(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (IsLeadByte(text[at]) && at + 1 < text.size()) {
        const auto trail = static_cast<unsigned char>(text[at + 1]);
        if (cp932::IsTrailByte(trail))
            return {cp932::CodeToUnicode(static_cast<std::uint16_t>(lead << 8 | trail)), 2};
    }
    return {cp932::kSingleToUnicode[lead], 1};
}

} // namespace

// Follows the same decoding as AnsiFromUtf8 but stops at the first sequence that would become '?',
// so an empty result means no replacement happens.
std::string Cp932EncodingFault(std::string_view utf8) {
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* end = p + utf8.size();
    while (p < end) {
        utf8::Decoded d = utf8::Decode(p, end);
        char text[40];
        if (d.kind != utf8::Sequence::Valid) {
            std::snprintf(text, sizeof text, "not valid UTF-8 (byte 0x%02X)", *p);
            return text;
        }
        if (cp932::UnicodeToCode(d.codePoint) == cp932::kNone) {
            std::snprintf(text, sizeof text, "U+%04X has no CP932 form",
                          static_cast<unsigned>(d.codePoint));
            return text;
        }
        p += d.length;
    }
    return {};
}

bool IsLeadByte(char byte) {
    return cp932::kLeadSlot[static_cast<unsigned char>(byte)] != 0;
}

std::size_t CharLength(std::string_view text, std::size_t at) {
    return CharAt(text, at).length;
}

AnsiString AnsiFromUtf8(std::string_view utf8, std::size_t limit) {
    AnsiString result;
    result.reserve(std::min(utf8.size(), limit));
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* end = p + utf8.size();
    // Only the size before each character is checked, so a two-byte code can leave the result one
    // byte past the limit. The resize below trims it: with limit 3, two two-byte characters make 4
    // bytes, cut to 3, which leaves a lone lead byte.
    while (p < end && result.size() < limit) {
        utf8::Decoded d = utf8::Decode(p, end);
        p += d.length;
        std::uint16_t code =
            d.kind == utf8::Sequence::Valid ? cp932::UnicodeToCode(d.codePoint) : cp932::kNone;
        if (code == cp932::kNone) {
            result.push_back('?');
        } else if (code < 0x100) {
            result.push_back(static_cast<char>(code));
        } else {
            result.push_back(static_cast<char>(code >> 8));
            result.push_back(static_cast<char>(code & 0xFF));
        }
    }
    if (result.size() > limit)
        result.resize(limit);
    return result;
}

std::string Utf8FromAnsi(std::string_view ansi) {
    std::string result;
    result.reserve(ansi.size() * 3 / 2);
    char buffer[4];
    for (std::size_t at = 0; at < ansi.size();) {
        Cp932Char c = CharAt(ansi, at);
        at += c.length;
        char32_t u = c.codePoint == cp932::kNone ? 0xFFFD : c.codePoint;
        result.append(buffer, static_cast<std::size_t>(utf8::Encode(u, buffer)));
    }
    return result;
}
