/*
 * Tests FormatShortDate and FormatLongTime, which turn a TFormatSettings and a date or a time of
 * day into CP932 text. Helpers build settings that hold only English names and convert the result
 * to UTF-8, so most expected values can be written as UTF-8 literals. Table suites cover pattern
 * letters, quoted literal text, era calendars, and the 12- and 24-hour clocks. Single tests cover
 * fallbacks for unset settings, CP932 lead and trail bytes, and patterns made of arbitrary bytes.
 */
#include "../case_name.h"
#include "locale/date_time_format.h"
#include "text/code_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

using namespace std::chrono;
using namespace std::chrono_literals;

namespace {

// English names and nothing else read, as a locale without date conventions.
TFormatSettings EnglishSettings() {
    // Only the four name arrays are set. The pattern, separators and clock settings keep their
    // default-constructed state, which the fallback tests rely on.
    TFormatSettings s;
    s.ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    s.LongMonthNames = {"January", "February", "March",     "April",   "May",      "June",
                        "July",    "August",   "September", "October", "November", "December"};
    s.ShortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    s.LongDayNames = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    return s;
}

// Converts the CP932 result to UTF-8 so that it compares directly with UTF-8 literals.
std::string ShortDate(const TFormatSettings& settings, year_month_day date) {
    return Utf8FromAnsi(FormatShortDate(settings, date));
}

// Passing std::nullopt leaves DateSeparator default-constructed, which the separator test uses to
// reach the "/" fallback.
std::string ShortDate(std::string_view utf8Pattern, year_month_day date,
                      std::optional<std::string> separator = "-") {
    TFormatSettings s = EnglishSettings();
    s.ShortDateFormat = AnsiFromUtf8(utf8Pattern);
    if (separator)
        s.DateSeparator = AnsiFromUtf8(*separator);
    return ShortDate(s, date);
}

// Gives case names such as 2024-03-05. The casts turn the chrono year, month and day into plain
// integers for snprintf.
std::string DateName(year_month_day date) {
    char text[24];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

struct PatternCase {
    const char* Pattern;
    year_month_day Date;
    const char* Expected;
};

// Names a case by its pattern and its date, for example "d/m/yy" on 2024-03-05.
void PrintTo(const PatternCase& c, std::ostream* os) {
    *os << Quoted(c.Pattern) << " on " << DateName(c.Date);
}

class ShortDatePattern : public testing::TestWithParam<PatternCase> {};

TEST_P(ShortDatePattern, GivesTheExpectedText) {
    const PatternCase& c = GetParam();
    EXPECT_EQ(ShortDate(c.Pattern, c.Date), c.Expected) << "pattern " << c.Pattern;
}

// 2024-03-05 is a Tuesday; the date separator is "-" so that "/" shows its replacement.
INSTANTIATE_TEST_SUITE_P(Fields, ShortDatePattern,
                         testing::Values(PatternCase{"d/m/yy", 2024y / 3 / 5, "5-3-24"},
                                         PatternCase{"dd/mm/yyyy", 2024y / 3 / 5, "05-03-2024"},
                                         PatternCase{"DD/MM/YYYY", 2024y / 3 / 5, "05-03-2024"},
                                         PatternCase{"Dd/mM/yY", 2024y / 3 / 5, "05-03-24"},
                                         PatternCase{"d/m", 2024y / 12 / 31, "31-12"},
                                         PatternCase{"ddd, dddd", 2024y / 3 / 5, "Tue, Tuesday"},
                                         PatternCase{"ddd", 2023y / 1 / 1, "Sun"},
                                         PatternCase{"ddd", 2022y / 12 / 31, "Sat"},
                                         PatternCase{"mmm mmmm", 2024y / 3 / 5, "Mar March"},
                                         PatternCase{"mmm mmmm", 2024y / 12 / 5, "Dec December"},
                                         PatternCase{"ddddd mmmmm", 2024y / 3 / 5, "Tuesday March"},
                                         PatternCase{"y yy yyy yyyy yyyyy", 2024y / 3 / 5,
                                                     "24 24 2024 2024 2024"},
                                         PatternCase{"yy yyyy", 2005y / 1 / 1, "05 2005"},
                                         PatternCase{"yy yyyy", 7y / 1 / 1, "07 0007"},
                                         PatternCase{"yy yyyy", 12345y / 1 / 1, "45 12345"}));

// Text in single or double quotes is copied without its quotes. A doubled single quote yields
// nothing, so "'it''s'" gives "its". A quote left open runs to the end of the pattern. Letters
// that name no field here, such as h, n, s, t and g without an era calendar, are copied as they
// stand.
INSTANTIATE_TEST_SUITE_P(
    LiteralText, ShortDatePattern,
    testing::Values(PatternCase{"'day' d", 2024y / 3 / 5, "day 5"},
                    PatternCase{"\"m/y\" m", 2024y / 3 / 5, "m/y 3"},
                    PatternCase{"'it''s' d", 2024y / 3 / 5, "its 5"},
                    PatternCase{"\"'\"d'\"'", 2024y / 3 / 5, "'5\""},
                    PatternCase{"d 'yyyy", 2024y / 3 / 5, "5 yyyy"},
                    PatternCase{"d \"", 2024y / 3 / 5, "5 "},
                    PatternCase{"d.m.yy h:n:s tt%", 2024y / 3 / 5, "5.3.24 h:n:s tt%"},
                    PatternCase{"", 2024y / 3 / 5, ""},
                    PatternCase{"yyyy年m月d日", 2024y / 3 / 5, "2024年3月5日"},
                    // The second bytes of ヅ ト ペ ノ are "d", "g", "y" and "m".
                    PatternCase{"ヅトペノ d", 2024y / 3 / 5, "ヅトペノ 5"},
                    PatternCase{"'ヅ'\"ノ\"", 2024y / 3 / 5, "ヅノ"},
                    PatternCase{"g gg", 2024y / 3 / 5, "g gg"}));

// EnglishSettings sets no ShortDateFormat and no DateSeparator, so the formatter falls back to
// m/d/yy with "/", and 2024-03-05 becomes 3/5/24.
TEST(ShortDate, UnreadPatternIsMDYY) {
    EXPECT_EQ(ShortDate(EnglishSettings(), 2024y / 3 / 5), "3/5/24");
}

// Only the first character of DateSeparator replaces "/": ".-" gives ".", and CP932 年月 gives the
// whole two-byte 年. An empty or unset separator falls back to "/".
TEST(ShortDate, SeparatorIsTheFirstCharacterOrSlash) {
    EXPECT_EQ(ShortDate("yyyy/mm/dd", 2024y / 3 / 5, ".-"), "2024.03.05");
    EXPECT_EQ(ShortDate("yyyy/mm/dd", 2024y / 3 / 5, "年月"), "2024年03年05");
    EXPECT_EQ(ShortDate("yyyy/mm/dd", 2024y / 3 / 5, ""), "2024/03/05");
    EXPECT_EQ(ShortDate("yyyy/mm/dd", 2024y / 3 / 5, std::nullopt), "2024/03/05");
}

// February 30 and months 13 and 0 are not valid dates. The numeric fields still print the stored
// values, while day and month names come out empty.
TEST(ShortDate, InvalidDateKeepsNumbersAndHasNoNames) {
    EXPECT_EQ(ShortDate("d/m/yyyy[ddd][dddd]", 2023y / 2 / 30), "30-2-2023[][]");
    EXPECT_EQ(ShortDate("m[mmm][mmmm]", year(2023) / month(13) / 1), "13[][]");
    EXPECT_EQ(ShortDate("m[mmm]", year(2023) / month(0) / 1), "0[]");
}

TEST(ShortDate, BrokenBytesAreCopied) {
    TFormatSettings s = EnglishSettings();
    // The pattern ends in a lead byte with no byte after it, and that byte is copied unchanged.
    s.ShortDateFormat = std::string("d\x83", 2);
    EXPECT_EQ(FormatShortDate(s, 2024y / 3 / 5), std::string("5\x83", 2));
    // A lead byte before a byte that completes no character is a character of
    // its own: the quote after it closes the quoted text.
    s.ShortDateFormat = std::string("'\x83'd", 4);
    EXPECT_EQ(FormatShortDate(s, 2024y / 3 / 5), std::string("\x83"
                                                             "5",
                                                             2));
    // A NUL byte is copied and does not end the pattern, so the m after it is still a field.
    s.ShortDateFormat = std::string("d\0m", 3);
    EXPECT_EQ(FormatShortDate(s, 2024y / 3 / 5), std::string("5\0"
                                                             "3",
                                                             3));
}

// 0x85, 0x86, 0xEB, 0xEC and 0xEF start no assigned character, but they are
// lead bytes of the code page all the same: with a trail byte after them they
// make one character, so the letter after them is no field.
TEST(ShortDate, SplitsCharactersAsTheCodePageDoes) {
    TFormatSettings s = EnglishSettings();
    // Streaming the byte in hex on a failure shows which of the five bytes broke.
    for (const char* unused : {"\x85", "\x86", "\xEB", "\xEC", "\xEF"}) {
        s.ShortDateFormat = std::string(unused) + "d";
        EXPECT_EQ(FormatShortDate(s, 2024y / 3 / 5), std::string(unused) + "d")
            << std::hex << static_cast<unsigned>(static_cast<unsigned char>(*unused));
    }
    s.ShortDateFormat = AnsiFromUtf8("ヅ") + "d"; // 0x83 0x64: the "d" belongs to ヅ
    EXPECT_EQ(FormatShortDate(s, 2024y / 3 / 5), AnsiFromUtf8("ヅ") + "5");
    s.ShortDateFormat = "d/m";
    // "-" cannot be the second byte of a CP932 character, so the lead byte alone is the
    // separator's first character and replaces "/".
    s.DateSeparator = "\x85-";
    EXPECT_EQ(FormatShortDate(s, 2024y / 3 / 5), "5\x85"
                                                 "3");
}

// Every suffix of the 256 byte values is used as a pattern. The formatter therefore meets each
// lead byte, quote and field letter in many positions, including a lead byte at the very end.
// Beyond finishing, the only check is that the output stays within four bytes per pattern byte.
TEST(ShortDate, AnyByteStringGivesText) {
    TFormatSettings s = EnglishSettings();
    s.DateSeparator = AnsiFromUtf8("年");
    std::string pattern;
    for (int i = 0; i < 256; ++i)
        pattern += static_cast<char>(i);
    for (std::size_t start = 0; start < pattern.size(); ++start) {
        s.ShortDateFormat = pattern.substr(start);
        AnsiString text = FormatShortDate(s, 2024y / 3 / 5);
        EXPECT_LE(text.size(), 4 * pattern.size());
    }
}

// Eras of the Japanese calendar.
TFormatSettings JapaneseEraSettings(const char* utf8Pattern) {
    // CalendarType 3 together with JapaneseEras() is what the era tests below rely on.
    // EastAsianLocale only comes into play in the Gregorian test at the end.
    TFormatSettings s = EnglishSettings();
    s.ShortDateFormat = AnsiFromUtf8(utf8Pattern);
    s.CalendarType = 3;
    s.Eras = JapaneseEras();
    s.EastAsianLocale = true;
    return s;
}

struct EraCase {
    year_month_day Date;
    const char* Expected;
};

void PrintTo(const EraCase& c, std::ostream* os) {
    *os << DateName(c.Date);
}

class JapaneseEra : public testing::TestWithParam<EraCase> {};

TEST_P(JapaneseEra, NameAndYearOfTheEra) {
    EXPECT_EQ(ShortDate(JapaneseEraSettings("ggyy/mm/dd"), GetParam().Date), GetParam().Expected);
}

// Each boundary is checked on both sides. The first year of an era prints as 01, and the last day
// before a new era still counts on, as with 昭和64. A date before the first era in the table gets an
// empty era name and the Gregorian year, so 1868-09-07 gives 68.
INSTANTIATE_TEST_SUITE_P(
    EraBoundaries, JapaneseEra,
    testing::Values(EraCase{1868y / 9 / 7, "68/09/07"}, EraCase{1868y / 9 / 8, "明治01/09/08"},
                    EraCase{1912y / 7 / 29, "明治45/07/29"},
                    EraCase{1912y / 7 / 30, "大正01/07/30"},
                    EraCase{1926y / 12 / 24, "大正15/12/24"},
                    EraCase{1926y / 12 / 25, "昭和01/12/25"},
                    EraCase{1989y / 1 / 7, "昭和64/01/07"}, EraCase{1989y / 1 / 8, "平成01/01/08"},
                    EraCase{2019y / 4 / 30, "平成31/04/30"}, EraCase{2019y / 5 / 1, "令和01/05/01"},
                    EraCase{2024y / 3 / 5, "令和06/03/05"}));

// One g gives the first character of the era name, and two or more give the whole name. One y
// gives the era year without a zero, and two or more give two digits, so yyyy gives 06, not 2024.
// Upper-case letters work the same way, and a quoted gg yy stays literal.
TEST(EraCalendar, FieldLengths) {
    EXPECT_EQ(ShortDate(JapaneseEraSettings("g y年m月d日"), 2024y / 3 / 5), "令 6年3月5日");
    EXPECT_EQ(ShortDate(JapaneseEraSettings("gggg yyyy"), 2024y / 3 / 5), "令和 06");
    EXPECT_EQ(ShortDate(JapaneseEraSettings("GG YY"), 2024y / 3 / 5), "令和 06");
    EXPECT_EQ(ShortDate(JapaneseEraSettings("'gg yy' gg"), 2024y / 3 / 5), "gg yy 令和");
}

// The era is chosen by date, not by its place in the table: reversed, 1989-01-07 still falls in
// the era before the one that starts the next day.
TEST(EraCalendar, TableOrderDoesNotMatter) {
    TFormatSettings s = JapaneseEraSettings("ggy");
    std::reverse(s.Eras.begin(), s.Eras.end());
    EXPECT_EQ(ShortDate(s, 1989y / 1 / 7), "昭和64");
    EXPECT_EQ(ShortDate(s, 1989y / 1 / 8), "平成1");
}

// A one-entry table starting 1912-01-01 gives 2024 - 1912 + 1 = 113 for 2024. A date before that
// entry, or an empty table, gives an empty era name and the Gregorian year.
TEST(EraCalendar, OtherEraCalendarsUseTheirTable) {
    TFormatSettings s = EnglishSettings();
    s.ShortDateFormat = AnsiFromUtf8("gg yyy/mm/dd");
    s.CalendarType = 4;
    s.Eras = {{1912, 1, 1, AnsiFromUtf8("中華民國")}};
    EXPECT_EQ(ShortDate(s, 2024y / 3 / 5), "中華民國 113/03/05");
    EXPECT_EQ(ShortDate(s, 1911y / 12 / 31), " 1911/12/31");
    s.Eras.clear();
    EXPECT_EQ(ShortDate(s, 2024y / 3 / 5), " 2024/03/05");
}

// With CalendarType 1, the unquoted gg is dropped when EastAsianLocale is true and copied as text
// otherwise. The quoted g and ト, whose second byte is the letter g, stay unchanged in both cases.
TEST(EraCalendar, GregorianCalendarDropsEraLettersOnlyForEastAsianLocales) {
    TFormatSettings s = JapaneseEraSettings("ggyyyy/mm/dd 'g'ト");
    s.CalendarType = 1;
    EXPECT_EQ(ShortDate(s, 2024y / 3 / 5), "2024/03/05 gト");
    s.EastAsianLocale = false;
    EXPECT_EQ(ShortDate(s, 2024y / 3 / 5), "gg2024/03/05 gト");
}

// Long time.

struct ClockCase {
    // std::nullopt stands for a setting that could not be read. The three values go straight into
    // TimeLeadingZero, TimeFormat and TimeMarkerPosition.
    std::optional<int> LeadingZero;
    std::optional<int> Clock;
    std::optional<int> MarkerPosition;
    seconds Time;
    const char* Expected;
};

// Prints the three settings and the time as h:mm:ss with a sign, for example "zero 0, clock 1,
// marker 0, at -0:00:01".
void PrintTo(const ClockCase& c, std::ostream* os) {
    auto setting = [os](const char* name, std::optional<int> value) {
        *os << name << ' ';
        if (value)
            *os << *value;
        else
            *os << "unread";
        *os << ", ";
    };
    setting("zero", c.LeadingZero);
    setting("clock", c.Clock);
    setting("marker", c.MarkerPosition);
    const long long count = c.Time.count();
    // Splitting the magnitude keeps / and % from giving negative minute and second parts, so -1 s
    // prints as -0:00:01.
    const long long magnitude = count < 0 ? -count : count;
    char time[32];
    std::snprintf(time, sizeof time, "%s%lld:%02lld:%02lld", count < 0 ? "-" : "", magnitude / 3600,
                  magnitude / 60 % 60, magnitude % 60);
    *os << "at " << time;
}

class LongTime : public testing::TestWithParam<ClockCase> {};

// TimeSeparator stays unset, so every case here uses the ":" fallback.
TEST_P(LongTime, FollowsTheClockSettings) {
    const ClockCase& c = GetParam();
    TFormatSettings s;
    s.TimeLeadingZero = c.LeadingZero;
    s.TimeFormat = c.Clock;
    s.TimeMarkerPosition = c.MarkerPosition;
    s.TimeAMString = "AM";
    s.TimePMString = "PM";
    EXPECT_EQ(FormatLongTime(s, c.Time), c.Expected);
}

// Clock 1 gives the 24-hour clock, where the marker position has no effect. Times wrap modulo one
// day, so 24:05 prints as 0:05:00 and -1 s as 23:59:59.
INSTANTIATE_TEST_SUITE_P(TwentyFourHour, LongTime,
                         testing::Values(ClockCase{0, 1, 0, 0h + 5min + 9s, "0:05:09"},
                                         ClockCase{0, 1, 1, 9h + 5min, "9:05:00"},
                                         ClockCase{0, 1, 0, 13h, "13:00:00"},
                                         ClockCase{1, 1, 0, 9h + 5min, "09:05:00"},
                                         ClockCase{1, 1, 0, 0h, "00:00:00"},
                                         ClockCase{1, 2, 0, 23h + 59min + 59s, "23:59:59"},
                                         ClockCase{0, 1, 0, 24h + 5min, "0:05:00"},
                                         ClockCase{0, 1, 0, -1s, "23:59:59"}));

// On the 12-hour clock, hour 0 prints as 12 AM and hour 12 as 12 PM. Marker position 0 puts the
// marker after the time with a space, while 1 and 2 both put it before.
INSTANTIATE_TEST_SUITE_P(TwelveHour, LongTime,
                         testing::Values(ClockCase{0, 0, 0, 0h + 5min, "12:05:00 AM"},
                                         ClockCase{0, 0, 0, 11h + 59min + 59s, "11:59:59 AM"},
                                         ClockCase{0, 0, 0, 12h, "12:00:00 PM"},
                                         ClockCase{0, 0, 0, 13h + 1s, "1:00:01 PM"},
                                         ClockCase{0, 0, 0, 23h + 59min + 59s, "11:59:59 PM"},
                                         ClockCase{1, 0, 0, 9h + 5min, "09:05:00 AM"},
                                         ClockCase{0, 0, 1, 0h + 5min, "AM 12:05:00"},
                                         ClockCase{1, 0, 1, 21h + 5min, "PM 09:05:00"},
                                         ClockCase{0, 0, 2, 12h + 30min, "PM 12:30:00"}));

// A setting that cannot be read counts as 0: the 12-hour clock, no leading zero, marker after.
INSTANTIATE_TEST_SUITE_P(
    UnreadSettings, LongTime,
    testing::Values(ClockCase{std::nullopt, std::nullopt, std::nullopt, 0h + 5min, "12:05:00 AM"},
                    ClockCase{std::nullopt, 1, std::nullopt, 9h + 5min, "9:05:00"},
                    ClockCase{1, std::nullopt, std::nullopt, 13h, "01:00:00 PM"},
                    ClockCase{std::nullopt, std::nullopt, 1, 13h, "PM 1:00:00"}));

// With TimeAMString and TimePMString unset, lower-case am and pm are used. An empty string counts
// as set, so the output keeps the space and nothing follows it.
TEST(LongTime, DefaultsOnlyForUnreadTexts) {
    TFormatSettings s;
    EXPECT_EQ(FormatLongTime(s, 0h + 5min), "12:05:00 am");
    EXPECT_EQ(FormatLongTime(s, 23h), "11:00:00 pm");
    s.TimeAMString = "";
    s.TimePMString = AnsiFromUtf8("午後");
    EXPECT_EQ(FormatLongTime(s, 0h + 5min), "12:05:00 ");
    EXPECT_EQ(Utf8FromAnsi(FormatLongTime(s, 23h)), "11:00:00 午後");
}

// Marker position 1 puts 午前 or 午後 before the time, and hour 15 becomes 3 with no leading zero.
TEST(LongTime, JapaneseTwelveHourClock) {
    TFormatSettings s;
    s.TimeFormat = 0;
    s.TimeMarkerPosition = 1;
    s.TimeAMString = AnsiFromUtf8("午前");
    s.TimePMString = AnsiFromUtf8("午後");
    EXPECT_EQ(Utf8FromAnsi(FormatLongTime(s, 0h + 5min)), "午前 12:05:00");
    EXPECT_EQ(Utf8FromAnsi(FormatLongTime(s, 15h + 30min)), "午後 3:30:00");
}

// As with dates, only the first CP932 character of TimeSeparator is used, and an empty one falls
// back to ":".
TEST(LongTime, SeparatorIsTheFirstCharacterOrColon) {
    TFormatSettings s;
    s.TimeFormat = 1;
    s.TimeSeparator = ".:";
    EXPECT_EQ(FormatLongTime(s, 9h + 5min + 7s), "9.05.07");
    s.TimeSeparator = AnsiFromUtf8("時分");
    EXPECT_EQ(Utf8FromAnsi(FormatLongTime(s, 9h + 5min + 7s)), "9時05時07");
    s.TimeSeparator = "";
    EXPECT_EQ(FormatLongTime(s, 9h + 5min + 7s), "9:05:07");
}

} // namespace
