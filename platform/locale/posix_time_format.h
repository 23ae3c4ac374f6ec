#pragma once

#include <optional>
#include <string>
#include <string_view>

// Translation of a POSIX locale's strftime formats (D_FMT, T_FMT, T_FMT_AMPM)
// into the regional settings the date and time texts are built from. The
// results are UTF-8; the caller encodes them for the program.

struct TShortDateFromPosix {
    std::optional<std::string> Pattern;   // e.g. "MM/dd/yyyy"; none when D_FMT cannot be mapped
    std::optional<std::string> Separator; // the punctuation after the first field
};

struct TClockFromPosix {
    std::optional<int> LeadingZero;    // 1 when the hour is zero-padded
    std::optional<int> Clock;          // 0 for the 12-hour clock, 1 for the 24-hour clock
    std::optional<int> MarkerPosition; // 1 when the am/pm marker comes before the hour
    std::optional<std::string> Separator;
};

// %d %e %m %y %Y %a %A %b %h %B %D %F and %% map to pattern fields (the "-"
// and "_" flags drop the leading zero, "0" keeps it, E and O are ignored);
// any other conversion makes the whole pattern unreadable. Literal ASCII
// letters, quotes and a "/" that is not the separator are quoted so that the
// pattern engine copies them.
TShortDateFromPosix ShortDateFromPosix(std::wstring_view dFmt);

// The hour conversion of `tFmt` (%r, %T and %R expanded) gives the clock and
// the leading zero: %H and %k the 24-hour clock, %I and %l the 12-hour clock,
// %H and %I padded, %k and %l not. The marker position comes from where %p
// stands in `tFmtAmPm`, the locale's 12-hour form; the separator is the
// punctuation right after the hour in `tFmt`.
TClockFromPosix ClockFromPosix(std::wstring_view tFmt, std::wstring_view tFmtAmPm);

// UTF-8 of a wide (UCS-4) string; a value that is no Unicode scalar becomes U+FFFD.
std::string Utf8FromWide(std::wstring_view wide);
