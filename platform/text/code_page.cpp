#include "text/code_page.h"

#include "text/cp932_tables.h"
#include "text/utf8.h"

#include <algorithm>

AnsiString AnsiFromUtf8(std::string_view utf8, std::size_t limit) {
    AnsiString result;
    result.reserve(std::min(utf8.size(), limit));
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* end = p + utf8.size();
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
    const auto* p = reinterpret_cast<const unsigned char*>(ansi.data());
    const auto* end = p + ansi.size();
    char buffer[4];
    while (p < end) {
        std::uint16_t u = cp932::kSingleToUnicode[*p];
        int slot = cp932::kLeadSlot[*p];
        if (slot != 0 && p + 1 < end) {
            u = cp932::kDoubleToUnicode[(slot - 1) * 256 + p[1]];
            if (u != cp932::kNone)
                ++p;
        }
        ++p;
        if (u == cp932::kNone)
            u = 0xFFFD;
        result.append(buffer, static_cast<std::size_t>(utf8::Encode(u, buffer)));
    }
    return result;
}
