#pragma once

#include "text/ansi_string.h"

#include <array>
#include <functional>
#include <optional>
#include <vector>

// One era of a calendar that counts years by eras: from its first day on,
// years count 1, 2, ... until the next era begins.
struct TEra {
    int StartYear;
    int StartMonth;
    int StartDay;
    AnsiString Name;
};

// The regional settings the date and time texts are made from. A setting
// that could not be read is empty; the formatter then uses its default.
// All texts are CP932.
struct TFormatSettings {
    std::optional<AnsiString> ShortDateFormat; // LOCALE_SSHORTDATE, e.g. "yyyy/MM/dd"
    std::optional<AnsiString> DateSeparator;   // LOCALE_SDATE
    std::optional<AnsiString> TimeSeparator;   // LOCALE_STIME
    std::optional<int> TimeLeadingZero;        // LOCALE_ITLZERO: 0 "h", otherwise "hh"
    std::optional<int> TimeFormat;             // LOCALE_ITIME: 0 the 12-hour clock
    std::optional<int> TimeMarkerPosition;     // LOCALE_ITIMEMARKPOSN: 0 marker after the time
    std::optional<AnsiString> TimeAMString;    // LOCALE_S1159
    std::optional<AnsiString> TimePMString;    // LOCALE_S2359
    std::array<AnsiString, 12> ShortMonthNames;
    std::array<AnsiString, 12> LongMonthNames;
    std::array<AnsiString, 7> ShortDayNames; // Sunday first
    std::array<AnsiString, 7> LongDayNames;
    int CalendarType = 1; // LOCALE_ICALENDARTYPE: 1 Gregorian; 3, 4, 5 count by eras
    std::vector<TEra> Eras;
    bool EastAsianLocale = false; // Chinese, Japanese or Korean
};

// The calendar types whose years count by eras (Japanese, Taiwanese, Korean).
bool IsEraCalendar(int calendarType);

// The Japanese emperor eras from Meiji on, oldest first.
const std::vector<TEra>& JapaneseEras();

// The settings of the process's LC_TIME locale, looked up again at every call
// (LC_ALL, LC_TIME, LANG), so that a changed environment applies at once.
// Tests may replace the source with SetFormatSettingsReader.
TFormatSettings ReadFormatSettings();

// The settings of the named locale ("" for the environment's LC_TIME).
TFormatSettings FormatSettingsOfLocale(const char* localeName);

// Replaces what ReadFormatSettings returns; an empty function restores the locale.
void SetFormatSettingsReader(std::function<TFormatSettings()> reader);
