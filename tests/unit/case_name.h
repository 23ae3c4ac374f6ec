#pragma once

#include "text/utf8.h"

#include <cstdio>
#include <string>
#include <string_view>

// Pieces of the names that PrintTo gives table cases: one readable line each,
// the same on every run.

// Bytes in double quotes: well-formed UTF-8 as it stands, every other byte,
// control characters, quotes and backslashes as C escapes.
inline std::string Quoted(std::string_view bytes) {
    std::string out = "\"";
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        utf8::Decoded d = utf8::Decode(p, end);
        if (d.kind == utf8::Sequence::Valid && *p >= 0x20 && *p != 0x7F && *p != '"' &&
            *p != '\\') {
            out.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(d.length));
            p += d.length;
            continue;
        }
        char escape[8];
        switch (*p) {
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '"':
        case '\\':
            out += '\\';
            out += static_cast<char>(*p);
            break;
        default:
            std::snprintf(escape, sizeof escape, "\\x%02X", *p);
            out += escape;
        }
        ++p;
    }
    return out + '"';
}

// CP932 or other raw bytes as hexadecimal: <82 A0 41>.
inline std::string HexBytes(std::string_view bytes) {
    std::string out = "<";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%s%02X", i == 0 ? "" : " ",
                      static_cast<unsigned char>(bytes[i]));
        out += hex;
    }
    return out + '>';
}
