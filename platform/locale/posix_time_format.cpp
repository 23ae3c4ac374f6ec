/*
 * Translates a POSIX locale's strftime formats into date-pattern text and clock settings. Split
 * tokenizes a format into conversions and literal characters, and SplitExpanded replaces shorthand
 * conversions such as %D or %T by their pieces. ShortDateFromPosix maps each conversion to a
 * pattern field through TPatternWriter, which quotes literals the pattern engine would read as
 * fields; ClockFromPosix looks only at the first hour conversion and at where the marker stands.
 */
#include "locale/posix_time_format.h"

#include "text/utf8.h"

#include <initializer_list>
#include <utility>
#include <vector>

namespace {

// One piece of a strftime format: a conversion such as "%-d", or one literal character.
struct TPiece {
    bool Conversion;
    wchar_t Char; // the conversion letter, or the literal character
    wchar_t Flag; // '-', '_', '0', '^', '#' or 0
};

// None when a "%" is not followed by a whole conversion.
std::optional<std::vector<TPiece>> Split(std::wstring_view format) {
    std::vector<TPiece> pieces;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != L'%') {
            pieces.push_back({false, format[i], 0});
            continue;
        }
        wchar_t flag = 0;
        ++i;
        // Of several flags the last one wins; width digits and the E and O modifiers are skipped
        // without effect.
        while (i < format.size() && std::wstring_view(L"-_0^#").find(format[i]) != format.npos)
            flag = format[i++];
        while (i < format.size() && format[i] >= L'0' && format[i] <= L'9')
            ++i;
        if (i < format.size() && (format[i] == L'E' || format[i] == L'O'))
            ++i;
        // A "%" at the end, or followed only by flags, width or modifiers, makes the format
        // unreadable.
        if (i >= format.size())
            return std::nullopt;
        if (format[i] == L'%')
            pieces.push_back({false, L'%', 0});
        else
            pieces.push_back({true, format[i], flag});
    }
    return pieces;
}

// Splits `format` with the shorthand conversions in `shorthands` (pairs of a
// letter and its expansion) replaced by what they stand for, one level deep.
std::optional<std::vector<TPiece>>
SplitExpanded(std::wstring_view format,
              std::initializer_list<std::pair<wchar_t, std::wstring_view>> shorthands) {
    auto pieces = Split(format);
    if (!pieces)
        return std::nullopt;
    std::vector<TPiece> result;
    for (const TPiece& piece : *pieces) {
        const std::wstring_view* expansion = nullptr;
        // A later pair with the same letter overrides an earlier one; the shorthand's own flag is
        // dropped.
        for (const auto& [letter, text] : shorthands)
            if (piece.Conversion && piece.Char == letter)
                expansion = &text;
        if (!expansion) {
            result.push_back(piece);
            continue;
        }
        // The expansion is split but not expanded again: a %T inside %r's expansion stays a %T.
        auto inner = Split(*expansion);
        if (!inner)
            return std::nullopt;
        result.insert(result.end(), inner->begin(), inner->end());
    }
    return result;
}

// "-" and "_" always remove padding and "0" always adds it; without a flag the default applies,
// true for %d and %m, false for %e.
bool Padded(const TPiece& piece, bool byDefault) {
    if (piece.Flag == L'-' || piece.Flag == L'_')
        return false;
    return piece.Flag == L'0' || byDefault;
}

bool IsAsciiLetter(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

// A separator is plain ASCII punctuation; quotes would start quoted text.
bool IsSeparatorChar(wchar_t c) {
    // Blanks and everything outside printable ASCII are excluded too, so "." or "-" qualify.
    return c > L' ' && c < 0x7F && !IsAsciiLetter(c) && !(c >= L'0' && c <= L'9') && c != L'\'' &&
           c != L'"';
}

bool IsHour(const TPiece& piece) {
    return piece.Conversion &&
           std::wstring_view(L"HkIl").find(piece.Char) != std::wstring_view::npos;
}

// Writes pattern text so that the pattern engine reproduces every literal as it is.
class TPatternWriter {
public:
    void Field(const char* letters) {
        CloseQuote();
        FText += letters;
    }
    void Literal(wchar_t c, bool isSeparator) {
        // Consecutive ASCII letters share one single-quoted run, closed by the next field,
        // non-letter or Take.
        if (IsAsciiLetter(c)) {
            if (!FQuoteOpen)
                FText += '\'';
            FQuoteOpen = true;
            FText += static_cast<char>(c);
            return;
        }
        CloseQuote();
        // A quote is written inside the other quote kind, since the pattern engine closes quoted
        // text only on the same kind.
        if (c == L'\'')
            FText += "\"'\"";
        else if (c == L'"')
            FText += "'\"'";
        else if (c == L'/' && !isSeparator)
            FText += "'/'";
        else
            FText += Utf8FromWide(std::wstring_view(&c, 1));
    }
    std::string Take() {
        CloseQuote();
        return std::move(FText);
    }

private:
    void CloseQuote() {
        if (FQuoteOpen)
            FText += '\'';
        FQuoteOpen = false;
    }
    std::string FText;
    bool FQuoteOpen = false;
};

} // namespace

TShortDateFromPosix ShortDateFromPosix(std::wstring_view dFmt) {
    auto pieces = SplitExpanded(dFmt, {{L'D', L"%m/%d/%y"}, {L'F', L"%Y-%m-%d"}});
    if (!pieces)
        return {};
    TPatternWriter writer;
    // The separator is fixed by the first literal after the first field, and there is none if that
    // literal is no separator character: "%d de %B de %Y" gives "dd 'de' MMMM 'de' yyyy" and no
    // separator, the first literal being a blank.
    std::optional<wchar_t> separator;
    bool afterField = false;
    bool separatorDecided = false;
    for (const TPiece& piece : *pieces) {
        if (!piece.Conversion) {
            if (afterField && !separatorDecided) {
                separatorDecided = true;
                if (IsSeparatorChar(piece.Char))
                    separator = piece.Char;
            }
            // An empty separator equals no character, so a "/" before any field is quoted.
            writer.Literal(piece.Char, separator == piece.Char);
            continue;
        }
        afterField = true;
        switch (piece.Char) {
        case L'd':
            writer.Field(Padded(piece, true) ? "dd" : "d");
            break;
        case L'e':
            writer.Field(Padded(piece, false) ? "dd" : "d");
            break;
        case L'm':
            writer.Field(Padded(piece, true) ? "MM" : "M");
            break;
        case L'y':
            writer.Field("yy");
            break;
        case L'Y':
            writer.Field("yyyy");
            break;
        case L'a':
            writer.Field("ddd");
            break;
        case L'A':
            writer.Field("dddd");
            break;
        case L'b':
        case L'h':
            writer.Field("MMM");
            break;
        case L'B':
            writer.Field("MMMM");
            break;
        default:
            // Any other conversion drops both pattern and separator.
            return {};
        }
    }
    TShortDateFromPosix result;
    result.Pattern = writer.Take();
    if (separator)
        result.Separator = Utf8FromWide(std::wstring_view(&*separator, 1));
    return result;
}

TClockFromPosix ClockFromPosix(std::wstring_view tFmt, std::wstring_view tFmtAmPm) {
    TClockFromPosix result;
    // %r stands for the locale's own 12-hour format, %T and %R for their fixed forms.
    auto time = SplitExpanded(tFmt, {{L'r', tFmtAmPm}, {L'T', L"%H:%M:%S"}, {L'R', L"%H:%M"}});
    if (time) {
        // Only the first hour conversion counts: "%H:%M:%S" gives the 24-hour clock, a leading
        // zero and separator ":".
        for (std::size_t i = 0; i < time->size(); ++i) {
            const TPiece& hour = (*time)[i];
            if (!IsHour(hour))
                continue;
            bool twelve = hour.Char == L'I' || hour.Char == L'l';
            result.Clock = twelve ? 0 : 1;
            result.LeadingZero = Padded(hour, hour.Char == L'H' || hour.Char == L'I') ? 1 : 0;
            if (i + 1 < time->size() && !(*time)[i + 1].Conversion &&
                IsSeparatorChar((*time)[i + 1].Char))
                result.Separator = Utf8FromWide(std::wstring_view(&(*time)[i + 1].Char, 1));
            break;
        }
    }
    auto ampm = SplitExpanded(tFmtAmPm, {{L'T', L"%H:%M:%S"}, {L'R', L"%H:%M"}});
    if (ampm) {
        std::optional<std::size_t> hourAt, markerAt;
        for (std::size_t i = 0; i < ampm->size(); ++i) {
            const TPiece& piece = (*ampm)[i];
            if (!hourAt && IsHour(piece))
                hourAt = i;
            if (!markerAt && piece.Conversion && (piece.Char == L'p' || piece.Char == L'P'))
                markerAt = i;
        }
        // Without either an hour or %p the position stays empty; "%p %I:%M" gives 1, the marker
        // being piece 0 and the hour piece 2.
        if (hourAt && markerAt)
            result.MarkerPosition = *markerAt < *hourAt ? 1 : 0;
    }
    return result;
}

std::string Utf8FromWide(std::wstring_view wide) {
    std::string result;
    result.reserve(wide.size());
    char buffer[4];
    for (wchar_t w : wide) {
        auto c = static_cast<char32_t>(w);
        // Values past U+10FFFF and UTF-16 surrogates are not Unicode scalars.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD;
        result.append(buffer, static_cast<std::size_t>(utf8::Encode(c, buffer)));
    }
    return result;
}
