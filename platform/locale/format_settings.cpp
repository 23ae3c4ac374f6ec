#include "locale/format_settings.h"

#include "locale/posix_time_format.h"
#include "text/code_page.h"

#include <langinfo.h>
#include <locale.h>
#include <mutex>
#include <string_view>

// How the settings come from a POSIX locale (its LC_TIME category):
//
//   ShortDateFormat, DateSeparator   D_FMT translated field by field ("%m/%d/%Y" gives
//                                    "MM/dd/yyyy"); the separator is the punctuation after
//                                    the first field
//   TimeFormat, TimeLeadingZero,     the hour of T_FMT: %H/%k the 24-hour clock, %I/%l the
//   TimeSeparator                    12-hour clock, %H/%I with a leading zero; the separator
//                                    is the punctuation after the hour
//   TimeMarkerPosition               where %p stands in T_FMT_AMPM, before or after the hour
//   TimeAMString, TimePMString       AM_STR, PM_STR
//   month and day names              ABMON, MON, ABDAY, DAY, without the blanks some
//                                    locales pad them with
//   CalendarType                     1: a POSIX locale offers no choice of calendar
//
// A Japanese locale follows the conventions of Japanese desktops instead of its D_FMT and
// T_FMT ("%Y年%m月%d日", "%H時%M分%S秒"): "yyyy/MM/dd", "/", ":", the 24-hour clock
// without a leading zero, the marker before the time. What cannot be derived stays unread,
// and a locale that cannot be loaded leaves every setting unread, with the C locale's names.
// Texts are read in their wide form, so the locale's own character set does not matter.

namespace {

std::mutex ReaderLock;
std::function<TFormatSettings()> Reader;

class TLocale {
public:
    explicit TLocale(const char* name) : FHandle(newlocale(LC_TIME_MASK, name, nullptr)) {}
    ~TLocale() {
        if (FHandle)
            freelocale(FHandle);
    }
    TLocale(const TLocale&) = delete;
    TLocale& operator=(const TLocale&) = delete;

    explicit operator bool() const { return FHandle != nullptr; }
    std::string_view Name() const { return nl_langinfo_l(_NL_LOCALE_NAME(LC_TIME), FHandle); }
    std::wstring_view Wide(nl_item item) const {
        return reinterpret_cast<const wchar_t*>(nl_langinfo_l(item, FHandle));
    }
    AnsiString Ansi(nl_item item) const { return AnsiFromUtf8(Utf8FromWide(Wide(item))); }
    AnsiString TrimmedAnsi(nl_item item) const {
        std::wstring_view text = Wide(item);
        while (!text.empty() && text.front() == L' ')
            text.remove_prefix(1);
        while (!text.empty() && text.back() == L' ')
            text.remove_suffix(1);
        return AnsiFromUtf8(Utf8FromWide(text));
    }

private:
    locale_t FHandle;
};

std::optional<AnsiString> Ansi(const std::optional<std::string>& utf8) {
    if (!utf8)
        return std::nullopt;
    return AnsiFromUtf8(*utf8);
}

void ReadNames(const TLocale& locale, TFormatSettings& settings) {
    for (int i = 0; i < 12; ++i) {
        settings.ShortMonthNames[i] = locale.TrimmedAnsi(_NL_WABMON_1 + i);
        settings.LongMonthNames[i] = locale.TrimmedAnsi(_NL_WMON_1 + i);
    }
    for (int i = 0; i < 7; ++i) {
        settings.ShortDayNames[i] = locale.TrimmedAnsi(_NL_WABDAY_1 + i);
        settings.LongDayNames[i] = locale.TrimmedAnsi(_NL_WDAY_1 + i);
    }
}

std::string_view LanguageOf(std::string_view localeName) {
    return localeName.substr(0, localeName.find_first_of("_.@"));
}

} // namespace

bool IsEraCalendar(int calendarType) {
    return calendarType >= 3 && calendarType <= 5;
}

const std::vector<TEra>& JapaneseEras() {
    static const std::vector<TEra> eras = {
        {1868, 9, 8, AnsiFromUtf8("明治")},   {1912, 7, 30, AnsiFromUtf8("大正")},
        {1926, 12, 25, AnsiFromUtf8("昭和")}, {1989, 1, 8, AnsiFromUtf8("平成")},
        {2019, 5, 1, AnsiFromUtf8("令和")},
    };
    return eras;
}

TFormatSettings FormatSettingsOfLocale(const char* localeName) {
    TFormatSettings settings;
    TLocale locale(localeName);
    if (!locale) {
        TLocale c("C");
        if (c)
            ReadNames(c, settings);
        return settings;
    }
    ReadNames(locale, settings);
    settings.TimeAMString = locale.Ansi(_NL_WAM_STR);
    settings.TimePMString = locale.Ansi(_NL_WPM_STR);

    std::string_view language = LanguageOf(locale.Name());
    settings.EastAsianLocale = language == "ja" || language == "zh" || language == "ko";
    if (language == "ja") {
        settings.ShortDateFormat = "yyyy/MM/dd";
        settings.DateSeparator = AnsiString(1, '/');
        settings.TimeSeparator = AnsiString(1, ':');
        settings.TimeLeadingZero = 0;
        settings.TimeFormat = 1;
        settings.TimeMarkerPosition = 1;
        return settings;
    }

    TShortDateFromPosix date = ShortDateFromPosix(locale.Wide(_NL_WD_FMT));
    settings.ShortDateFormat = Ansi(date.Pattern);
    settings.DateSeparator = Ansi(date.Separator);
    TClockFromPosix clock = ClockFromPosix(locale.Wide(_NL_WT_FMT), locale.Wide(_NL_WT_FMT_AMPM));
    settings.TimeLeadingZero = clock.LeadingZero;
    settings.TimeFormat = clock.Clock;
    settings.TimeMarkerPosition = clock.MarkerPosition;
    settings.TimeSeparator = Ansi(clock.Separator);
    return settings;
}

TFormatSettings ReadFormatSettings() {
    std::function<TFormatSettings()> reader;
    {
        std::lock_guard lock(ReaderLock);
        reader = Reader;
    }
    return reader ? reader() : FormatSettingsOfLocale("");
}

void SetFormatSettingsReader(std::function<TFormatSettings()> reader) {
    std::lock_guard lock(ReaderLock);
    Reader = std::move(reader);
}
