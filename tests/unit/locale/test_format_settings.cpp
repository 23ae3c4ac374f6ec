/*
 * Tests how date and time conventions are read from POSIX locales. ShortDateFromPosix translates a
 * D_FMT string into a pattern and date separator. ClockFromPosix derives clock settings from T_FMT
 * and T_FMT_AMPM. FormatSettingsOfLocale fills a TFormatSettings for a named locale.
 * ReadFormatSettings is checked to follow LC_ALL, LC_TIME and LANG again on every call and to use
 * a replacement reader when one is set. Several tests need the ja_JP.UTF-8 and en_US.UTF-8 locales
 * and stop with a message when they are missing.
 */
#include "../case_name.h"
#include "locale/date_time_format.h"
#include "locale/format_settings.h"
#include "locale/posix_time_format.h"
#include "text/code_page.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <locale.h>
#include <optional>
#include <string>

using namespace std::chrono;
using namespace std::chrono_literals;

namespace {

// D_FMT translation: the pattern, the separator, and the text strftime makes
// in the C locale for 2024-03-05, which the translated pattern must reproduce.
struct DateFormatCase {
    const wchar_t* DFmt;
    // std::nullopt in Pattern means the format cannot be translated. In Separator it means no
    // character was taken as the date separator, as with spaces, quotes or 年.
    std::optional<std::string> Pattern;
    std::optional<std::string> Separator;
};

void PrintTo(const DateFormatCase& c, std::ostream* os) {
    *os << "D_FMT " << Quoted(Utf8FromWide(c.DFmt));
}

class DateFormatFromPosix : public testing::TestWithParam<DateFormatCase> {};

TEST_P(DateFormatFromPosix, TranslatesAndFormatsLikeStrftime) {
    const DateFormatCase& c = GetParam();
    TShortDateFromPosix translated = ShortDateFromPosix(c.DFmt);
    EXPECT_EQ(translated.Pattern, c.Pattern);
    EXPECT_EQ(translated.Separator, c.Separator);
    // An untranslatable format has no pattern to format with, so the comparison with strftime is
    // skipped.
    if (!translated.Pattern)
        return;

    // The C locale supplies the English day and month names that %a, %A, %b and %B need. The
    // pattern and separator then come from the translation.
    TFormatSettings settings = FormatSettingsOfLocale("C");
    settings.ShortDateFormat = AnsiFromUtf8(*translated.Pattern);
    settings.DateSeparator = translated.Separator;
    // The reference text comes from wcsftime_l in C.UTF-8, so literal text such as 年 in the format
    // is copied the way strftime copies it.
    locale_t c_locale = newlocale(LC_ALL_MASK, "C.UTF-8", nullptr);
    ASSERT_NE(c_locale, nullptr);
    std::tm tm{};
    tm.tm_year = 2024 - 1900;
    tm.tm_mon = 2;
    tm.tm_mday = 5;
    // wcsftime_l uses the fields as given and does not work out the weekday, so tm_wday is set by
    // hand to Tuesday for %a and %A. tm_mon counts from 0, so 2 is March.
    tm.tm_wday = 2;
    wchar_t expected[200];
    std::size_t length = wcsftime_l(expected, 200, c.DFmt, &tm, c_locale);
    freelocale(c_locale);
    EXPECT_EQ(Utf8FromAnsi(FormatShortDate(settings, 2024y / 3 / 5)),
              Utf8FromWide(std::wstring_view(expected, length)));
}

// When the separator is ".", the later "/" is quoted so it stays a slash. In "%d'%m\"%y" each
// quote is wrapped in the other kind of quote, and %% becomes a plain % with the following d
// quoted. The - flag drops the leading zero, while %E and %O are ignored. %j and a trailing lone %
// make the format untranslatable.
INSTANTIATE_TEST_SUITE_P(
    Formats, DateFormatFromPosix,
    testing::Values(DateFormatCase{L"%m/%d/%y", "MM/dd/yy", "/"},
                    DateFormatCase{L"%m/%d/%Y", "MM/dd/yyyy", "/"},
                    DateFormatCase{L"%d.%m.%Y", "dd.MM.yyyy", "."},
                    DateFormatCase{L"%Y-%m-%d", "yyyy-MM-dd", "-"},
                    DateFormatCase{L"%D", "MM/dd/yy", "/"},
                    DateFormatCase{L"%F", "yyyy-MM-dd", "-"},
                    DateFormatCase{L"%-d/%-m/%Y", "d/M/yyyy", "/"},
                    DateFormatCase{L"%Ey/%Om/%Od", "yy/MM/dd", "/"},
                    DateFormatCase{L"%a %d %b %Y", "ddd dd MMM yyyy", std::nullopt},
                    DateFormatCase{L"%A, %B %d", "dddd, MMMM dd", ","},
                    DateFormatCase{L"%d de %B de %Y", "dd 'de' MMMM 'de' yyyy", std::nullopt},
                    DateFormatCase{L"%Y年%m月%d日", "yyyy年MM月dd日", std::nullopt},
                    DateFormatCase{L"%d.%m/%Y", "dd.MM'/'yyyy", "."},
                    DateFormatCase{L"/%d/%m", "'/'dd/MM", "/"},
                    DateFormatCase{L"%d'%m\"%y", "dd\"'\"MM'\"'yy", std::nullopt},
                    DateFormatCase{L"%%d %Y", "%'d' yyyy", std::nullopt},
                    DateFormatCase{L"%j/%Y", std::nullopt, std::nullopt},
                    DateFormatCase{L"%d/%m/%", std::nullopt, std::nullopt},
                    DateFormatCase{L"", "", std::nullopt}));

// %e pads with a space, not a zero, so it maps to d. An explicit 0 flag makes it dd, and the _
// flag removes the zero from %m.
TEST(DateFormatFromPosix, SpacePaddedDayHasNoLeadingZero) {
    EXPECT_EQ(ShortDateFromPosix(L"%e/%m").Pattern, "d/MM");
    EXPECT_EQ(ShortDateFromPosix(L"%0e/%_m").Pattern, "dd/M");
}

// Code points at the edges of the one-, two-, three- and four-byte UTF-8 forms.
TEST(Utf8FromWide, EncodesEveryLengthAndReplacesNonScalars) {
    EXPECT_EQ(Utf8FromWide(L"\x7F\x80\x7FF\x800"), "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80");
    EXPECT_EQ(Utf8FromWide(L"\xFFFF\x10000\x10FFFF"),
              "\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF");
    // Both surrogate ends and a value above 0x10FFFF each become the same three-byte replacement
    // sequence.
    const wchar_t nonScalars[] = {0xD800, 0xDFFF, 0x110000};
    EXPECT_EQ(Utf8FromWide(std::wstring_view(nonScalars, 3)),
              "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

struct ClockFormatCase {
    const wchar_t* TFmt;
    const wchar_t* TFmtAmPm;
    TClockFromPosix Expected;
};

void PrintTo(const ClockFormatCase& c, std::ostream* os) {
    *os << "T_FMT " << Quoted(Utf8FromWide(c.TFmt)) << ", T_FMT_AMPM "
        << Quoted(Utf8FromWide(c.TFmtAmPm));
}

class ClockFromPosixFormats : public testing::TestWithParam<ClockFormatCase> {};

TEST_P(ClockFromPosixFormats, GiveTheClockSettings) {
    const ClockFormatCase& c = GetParam();
    TClockFromPosix clock = ClockFromPosix(c.TFmt, c.TFmtAmPm);
    EXPECT_EQ(clock.LeadingZero, c.Expected.LeadingZero);
    EXPECT_EQ(clock.Clock, c.Expected.Clock);
    EXPECT_EQ(clock.MarkerPosition, c.Expected.MarkerPosition);
    EXPECT_EQ(clock.Separator, c.Expected.Separator);
}

// %H, %k and %T give the 24-hour clock, and %I, %l and %r the 12-hour clock. %k and the - flag
// drop the leading zero, and the 0 flag restores it. The marker position comes from an explicit %p
// in T_FMT_AMPM: 0 after the hour, 1 before, and unset without one. A T_FMT with no hour field
// leaves everything unset, the separator included.
INSTANTIATE_TEST_SUITE_P(
    Formats, ClockFromPosixFormats,
    testing::Values(ClockFormatCase{L"%H:%M:%S", L"%I:%M:%S %p", {1, 1, 0, ":"}},
                    ClockFormatCase{L"%r", L"%I:%M:%S %p", {1, 0, 0, ":"}},
                    ClockFormatCase{L"%T", L"%p %l.%M", {1, 1, 1, ":"}},
                    ClockFormatCase{L"%k.%M", L"", {0, 1, std::nullopt, "."}},
                    ClockFormatCase{L"%-I:%M %P", L"%r", {0, 0, std::nullopt, ":"}},
                    ClockFormatCase{L"%0l:%M %p", L"%I:%M %p", {1, 0, 0, ":"}},
                    ClockFormatCase{L"%H時%M分%S秒", L"%p%I時%M分%S秒", {1, 1, 1, std::nullopt}},
                    ClockFormatCase{L"%M:%S", L"%p", {}}, ClockFormatCase{L"%", L"%I %", {}}));

// The locales below are generated by scripts/install-deps.sh.
void ExpectLocaleInstalled(const char* name) {
    // newlocale fails for a locale that is not installed. An ASSERT inside a helper returns only
    // from the helper, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop the test.
    locale_t locale = newlocale(LC_TIME_MASK, name, nullptr);
    ASSERT_NE(locale, nullptr) << name << " is missing: run scripts/install-deps.sh";
    freelocale(locale);
}

// The C locale's D_FMT "%m/%d/%y" becomes "MM/dd/yy". POSIX is another name for the C locale and
// formats the same way.
TEST(FormatSettingsOfLocale, C) {
    TFormatSettings s = FormatSettingsOfLocale("C");
    EXPECT_EQ(s.ShortDateFormat, "MM/dd/yy");
    EXPECT_EQ(s.DateSeparator, "/");
    EXPECT_EQ(s.TimeSeparator, ":");
    EXPECT_EQ(s.TimeLeadingZero, 1);
    EXPECT_EQ(s.TimeFormat, 1);
    EXPECT_EQ(s.TimeMarkerPosition, 0);
    EXPECT_EQ(s.TimeAMString, "AM");
    EXPECT_EQ(s.TimePMString, "PM");
    EXPECT_EQ(s.ShortMonthNames[0], "Jan");
    EXPECT_EQ(s.LongMonthNames[11], "December");
    EXPECT_EQ(s.ShortDayNames[0], "Sun");
    EXPECT_EQ(s.LongDayNames[6], "Saturday");
    EXPECT_EQ(s.CalendarType, 1);
    EXPECT_FALSE(s.EastAsianLocale);
    EXPECT_EQ(FormatShortDate(s, 2024y / 3 / 5), "03/05/24");
    EXPECT_EQ(FormatLongTime(s, 9h + 5min), "09:05:00");
    EXPECT_EQ(FormatShortDate(FormatSettingsOfLocale("POSIX"), 2024y / 3 / 5), "03/05/24");
}

// The Japanese locale gives a 24-hour clock with no leading zero and sets EastAsianLocale. Its
// names are converted to CP932 text.
TEST(FormatSettingsOfLocale, JapaneseConventions) {
    ASSERT_NO_FATAL_FAILURE(ExpectLocaleInstalled("ja_JP.UTF-8"));
    TFormatSettings s = FormatSettingsOfLocale("ja_JP.UTF-8");
    EXPECT_EQ(s.ShortDateFormat, "yyyy/MM/dd");
    EXPECT_EQ(s.DateSeparator, "/");
    EXPECT_EQ(s.TimeSeparator, ":");
    EXPECT_EQ(s.TimeLeadingZero, 0);
    EXPECT_EQ(s.TimeFormat, 1);
    EXPECT_EQ(s.TimeMarkerPosition, 1);
    EXPECT_EQ(s.TimeAMString, AnsiFromUtf8("午前"));
    EXPECT_EQ(s.TimePMString, AnsiFromUtf8("午後"));
    EXPECT_EQ(s.ShortMonthNames[0], AnsiFromUtf8("1月"));
    EXPECT_EQ(s.LongMonthNames[11], AnsiFromUtf8("12月"));
    EXPECT_EQ(s.ShortDayNames[0], AnsiFromUtf8("日"));
    EXPECT_EQ(s.LongDayNames[6], AnsiFromUtf8("土曜日"));
    EXPECT_EQ(s.CalendarType, 1);
    EXPECT_TRUE(s.EastAsianLocale);
    EXPECT_EQ(FormatShortDate(s, 2024y / 3 / 5), "2024/03/05");
    EXPECT_EQ(FormatLongTime(s, 9h + 5min), "9:05:00");
    EXPECT_EQ(FormatLongTime(s, 0h + 5min + 7s), "0:05:07");
    EXPECT_EQ(FormatLongTime(s, 23h + 59min + 59s), "23:59:59");
}

// en_US uses the 12-hour clock with a leading zero, so 13:00 prints as 01:00:00 PM.
TEST(FormatSettingsOfLocale, AmericanEnglish) {
    ASSERT_NO_FATAL_FAILURE(ExpectLocaleInstalled("en_US.UTF-8"));
    TFormatSettings s = FormatSettingsOfLocale("en_US.UTF-8");
    EXPECT_EQ(s.ShortDateFormat, "MM/dd/yyyy");
    EXPECT_EQ(s.DateSeparator, "/");
    EXPECT_EQ(s.TimeSeparator, ":");
    EXPECT_EQ(s.TimeFormat, 0);
    EXPECT_EQ(s.TimeLeadingZero, 1);
    EXPECT_EQ(s.TimeMarkerPosition, 0);
    EXPECT_FALSE(s.EastAsianLocale);
    EXPECT_EQ(FormatShortDate(s, 2024y / 3 / 5), "03/05/2024");
    EXPECT_EQ(FormatLongTime(s, 0h + 5min), "12:05:00 AM");
    EXPECT_EQ(FormatLongTime(s, 13h), "01:00:00 PM");
}

// An unknown locale leaves every optional setting empty but still fills in the English names.
// Formatting then uses the unread fallbacks: m/d/yy and lower-case am and pm.
TEST(FormatSettingsOfLocale, MissingLocaleLeavesEverythingUnread) {
    TFormatSettings s = FormatSettingsOfLocale("xx_YY.UTF-8");
    EXPECT_FALSE(s.ShortDateFormat);
    EXPECT_FALSE(s.DateSeparator);
    EXPECT_FALSE(s.TimeSeparator);
    EXPECT_FALSE(s.TimeLeadingZero);
    EXPECT_FALSE(s.TimeFormat);
    EXPECT_FALSE(s.TimeMarkerPosition);
    EXPECT_FALSE(s.TimeAMString);
    EXPECT_FALSE(s.TimePMString);
    EXPECT_EQ(s.LongDayNames[0], "Sunday");
    EXPECT_EQ(FormatShortDate(s, 2024y / 3 / 5), "3/5/24");
    EXPECT_EQ(FormatLongTime(s, 0h + 5min), "12:05:00 am");
    EXPECT_EQ(FormatLongTime(s, 13h), "1:00:00 pm");
}

// The test environment pins LC_ALL; these tests change the environment and put it back.
class ReadFormatSettingsFromEnvironment : public testing::Test {
protected:
    // Saves and unsets the three variables, so each test starts with none of them set and sets
    // only what it needs.
    void SetUp() override {
        for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) {
            const char* value = std::getenv(name);
            FSaved.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
            unsetenv(name);
        }
    }
    // Restores each variable, or removes it if it was absent. Resetting the reader keeps a
    // replacement installed by one test from staying in place for later tests.
    void TearDown() override {
        for (const auto& [name, value] : FSaved)
            value ? setenv(name, value->c_str(), 1) : unsetenv(name);
        SetFormatSettingsReader({});
    }

private:
    // Each name is a string literal, so the stored pointer stays valid. std::nullopt marks a
    // variable that was not set.
    std::vector<std::pair<const char*, std::optional<std::string>>> FSaved;
};

// Each ReadFormatSettings call reads the environment again. LANG is used when LC_TIME is unset,
// and LC_ALL takes precedence over LANG. An unknown locale in LC_ALL gives the unread fallbacks,
// 3/5/24.
TEST_F(ReadFormatSettingsFromEnvironment, EveryCallReadsLcTimeAgain) {
    ASSERT_NO_FATAL_FAILURE(ExpectLocaleInstalled("ja_JP.UTF-8"));
    ASSERT_NO_FATAL_FAILURE(ExpectLocaleInstalled("en_US.UTF-8"));
    setenv("LC_TIME", "ja_JP.UTF-8", 1);
    EXPECT_EQ(FormatLongTime(ReadFormatSettings(), 13h), "13:00:00");
    setenv("LC_TIME", "en_US.UTF-8", 1);
    EXPECT_EQ(FormatLongTime(ReadFormatSettings(), 13h), "01:00:00 PM");
    setenv("LANG", "ja_JP.UTF-8", 1);
    unsetenv("LC_TIME");
    EXPECT_EQ(FormatShortDate(ReadFormatSettings(), 2024y / 3 / 5), "2024/03/05");
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(FormatShortDate(ReadFormatSettings(), 2024y / 3 / 5), "03/05/24");
    setenv("LC_ALL", "xx_YY.UTF-8", 1);
    EXPECT_EQ(FormatShortDate(ReadFormatSettings(), 2024y / 3 / 5), "3/5/24");
}

TEST_F(ReadFormatSettingsFromEnvironment, ReaderCanBeReplacedAndRestored) {
    setenv("LC_TIME", "C", 1);
    // The replacement sets only the pattern and era fields, so y is the era year: 2019-05-01 is
    // the first day of 令和 and gives 1.
    SetFormatSettingsReader([] {
        TFormatSettings s;
        s.ShortDateFormat = "ggy/m/d";
        s.CalendarType = 3;
        s.Eras = JapaneseEras();
        return s;
    });
    EXPECT_EQ(Utf8FromAnsi(FormatShortDate(ReadFormatSettings(), 2019y / 5 / 1)), "令和1/5/1");
    // An empty function puts environment reading back, and with LC_TIME=C the same date gives
    // 05/01/19.
    SetFormatSettingsReader({});
    EXPECT_EQ(FormatShortDate(ReadFormatSettings(), 2019y / 5 / 1), "05/01/19");
}

} // namespace
