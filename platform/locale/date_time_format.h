#pragma once

#include "locale/format_settings.h"
#include "text/ansi_string.h"

#include <chrono>

// The short date text of `date` by the settings' short date pattern ("m/d/yy"
// when unread). Letters count in either case, a run of one letter being one field:
//   d, dd      day without / with a leading zero     ddd, dddd+  short / long day name
//   m, mm      month without / with a leading zero   mmm, mmmm+  short / long month name
//   y, yy      last two digits of the year           yyy+        the year, four digits or more
//   /          the first character of the date separator ("/" when unread or empty)
//   '...' "..." the text inside, copied; an unclosed quote runs to the end of the pattern
// For an era calendar the year fields give the year of the era (y without, yy+ with a
// leading zero), g the first character of the era's name and gg+ the whole name; a date
// before the first era is written with its Gregorian year and no era name. Otherwise
// g is dropped for East Asian locales. Everything else, double-byte characters
// included, is copied; any pattern gives some text. Names of an invalid date are empty.
AnsiString FormatShortDate(const TFormatSettings& settings, std::chrono::year_month_day date);

// The long time text of the time of day (taken modulo one day), built from the
// clock settings, each counting 0 when unread: "h" or "hh" by TimeLeadingZero,
// then the time separator (":" when unread or empty), two-digit minutes, the
// separator, two-digit seconds. The 12-hour clock (TimeFormat 0) runs 12, 1..11 and
// adds the marker (TimeAMString before noon, TimePMString after; "am" / "pm" when
// unread), with a blank before the time when TimeMarkerPosition is not 0, else after.
AnsiString FormatLongTime(const TFormatSettings& settings, std::chrono::seconds timeOfDay);
