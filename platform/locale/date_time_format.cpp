/*
 * Builds short date and long time texts from regional settings. FormatShortDate walks the pattern
 * once, copying double-byte characters and quoted text, putting the date separator's first
 * character for "/", and passing each run of one date letter to a TDateWriter, which holds the
 * date split into year, month and day and, for an era calendar, the era the date falls in.
 * FormatLongTime uses no pattern, only the clock settings.
 */
#include "locale/date_time_format.h"

#include "text/code_page.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <tuple>

namespace {

// Cuts to one whole character, so a double-byte separator keeps both bytes; absent or empty text
// gives the fallback.
AnsiString FirstChar(const std::optional<AnsiString>& text, const char* fallback) {
    if (!text || text->empty())
        return fallback;
    return text->substr(0, CharLength(*text, 0));
}

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Zero-pads after the sign: 7 to two digits is "07", -5 is "-05".
void AppendNumber(AnsiString& out, long long value, std::size_t minDigits) {
    if (value < 0) {
        out += '-';
        value = -value;
    }
    std::string digits = std::to_string(value);
    if (digits.size() < minDigits)
        out.append(minDigits - digits.size(), '0');
    out += digits;
}

// The era `date` falls in: the one with the latest start on or before it.
const TEra* EraOf(const std::vector<TEra>& eras, std::chrono::year_month_day date) {
    // Tuples compare as calendar dates, so the list's order does not matter; for 2019-04-30 an era
    // starting 2019-05-01 is too late. Null before every era.
    const auto day = std::tuple(static_cast<int>(date.year()),
                                static_cast<int>(static_cast<unsigned>(date.month())),
                                static_cast<int>(static_cast<unsigned>(date.day())));
    const TEra* found = nullptr;
    for (const TEra& era : eras) {
        const auto start = std::tie(era.StartYear, era.StartMonth, era.StartDay);
        if (start <= day &&
            (!found || start > std::tie(found->StartYear, found->StartMonth, found->StartDay)))
            found = &era;
    }
    return found;
}

class TDateWriter {
public:
    TDateWriter(const TFormatSettings& settings, std::chrono::year_month_day date)
        : FSettings(settings), FDate(date), FYear(static_cast<int>(date.year())),
          FMonth(static_cast<unsigned>(date.month())), FDay(static_cast<unsigned>(date.day())),
          FEraCalendar(IsEraCalendar(settings.CalendarType)),
          FEra(FEraCalendar ? EraOf(settings.Eras, date) : nullptr) {}

    // `letters` is a run of one pattern letter, as written in the pattern.
    void Field(std::string_view letters, AnsiString& out) const {
        std::size_t count = letters.size();
        switch (AsciiLower(letters[0])) {
        case 'd':
            if (count <= 2)
                AppendNumber(out, FDay, count);
            else
                out += DayName(count == 3 ? FSettings.ShortDayNames : FSettings.LongDayNames);
            break;
        case 'm':
            // Numbers print any month; names only for months 1..12, so the index stays inside the
            // name arrays.
            if (count <= 2)
                AppendNumber(out, FMonth, count);
            else if (FMonth >= 1 && FMonth <= 12)
                out +=
                    (count == 3 ? FSettings.ShortMonthNames : FSettings.LongMonthNames)[FMonth - 1];
            break;
        case 'y':
            // The era year counts from 1: 2024 in an era starting 2019 gives 6, written "06" for
            // yy.
            if (FEra)
                AppendNumber(out, FYear - FEra->StartYear + 1, count == 1 ? 1 : 2);
            else if (count <= 2)
                AppendNumber(out, (FYear % 100 + 100) % 100, 2);
            else
                AppendNumber(out, FYear, 4);
            break;
        case 'g':
            // g writes the era name's first character, gg and longer the whole name; outside era
            // calendars the letters are copied, or dropped for East Asian locales.
            if (FEraCalendar) {
                if (FEra && !FEra->Name.empty())
                    out +=
                        count == 1 ? FEra->Name.substr(0, CharLength(FEra->Name, 0)) : FEra->Name;
            } else if (!FSettings.EastAsianLocale) {
                out += letters;
            }
            break;
        }
    }

private:
    AnsiString DayName(const std::array<AnsiString, 7>& names) const {
        if (!FDate.ok())
            return {};
        auto weekday = std::chrono::weekday(std::chrono::sys_days(FDate));
        // c_encoding counts Sunday as 0, matching the Sunday-first name arrays.
        return names[weekday.c_encoding()];
    }

    const TFormatSettings& FSettings;
    std::chrono::year_month_day FDate;
    int FYear;
    unsigned FMonth;
    unsigned FDay;
    bool FEraCalendar;
    const TEra* FEra;
};

} // namespace

AnsiString FormatShortDate(const TFormatSettings& settings, std::chrono::year_month_day date) {
    const std::string_view pattern = settings.ShortDateFormat
                                         ? std::string_view(*settings.ShortDateFormat)
                                         : std::string_view("m/d/yy");
    const AnsiString separator = FirstChar(settings.DateSeparator, "/");
    const TDateWriter writer(settings, date);
    AnsiString out;
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        // Whole characters: a second byte may look like a pattern letter or a quote.
        if (CharLength(pattern, i) == 2) {
            out.append(pattern.substr(i, 2));
            i += 2;
        } else if (c == '\'' || c == '"') {
            // A quote closes only with the same kind; a whole-character step may overshoot the
            // end, hence the clamp. "'day' d" gives "day 7".
            std::size_t end = i + 1;
            while (end < pattern.size() && pattern[end] != c)
                end += CharLength(pattern, end);
            end = std::min(end, pattern.size());
            out.append(pattern.substr(i + 1, end - i - 1));
            i = std::min(end + 1, pattern.size());
        } else if (std::string_view("dmyg").find(AsciiLower(c)) != std::string_view::npos) {
            // Runs group case-insensitively: "yyyy/MM/dd" splits into yyyy, MM and dd.
            std::size_t run = 1;
            while (i + run < pattern.size() && AsciiLower(pattern[i + run]) == AsciiLower(c))
                ++run;
            writer.Field(pattern.substr(i, run), out);
            i += run;
        } else {
            // With separator "-", "m/d/yy" gives "5-7-24" for 2024-05-07.
            if (c == '/')
                out += separator;
            else
                out += c;
            ++i;
        }
    }
    return out;
}

AnsiString FormatLongTime(const TFormatSettings& settings, std::chrono::seconds timeOfDay) {
    constexpr long long secondsPerDay = 24 * 60 * 60;
    // The double modulo maps any count into 0..86399: -1 gives 23:59:59.
    long long seconds = (timeOfDay.count() % secondsPerDay + secondsPerDay) % secondsPerDay;
    const long long hour = seconds / 3600;
    const bool twelveHour = settings.TimeFormat.value_or(0) == 0;
    const bool leadingZero = settings.TimeLeadingZero.value_or(0) != 0;
    const bool markerBefore = settings.TimeMarkerPosition.value_or(0) != 0;
    const AnsiString separator = FirstChar(settings.TimeSeparator, ":");
    // The marker follows the 24-hour hour but is written only on the 12-hour clock, which an
    // unread TimeFormat selects.
    const AnsiString marker =
        hour < 12 ? settings.TimeAMString.value_or("am") : settings.TimePMString.value_or("pm");

    AnsiString out;
    if (twelveHour && markerBefore)
        out += marker + ' ';
    // Hours 0 and 12 both show as 12: 13:05:09 under default settings gives "1:05:09 pm".
    AppendNumber(out, twelveHour ? (hour % 12 == 0 ? 12 : hour % 12) : hour, leadingZero ? 2 : 1);
    out += separator;
    AppendNumber(out, seconds / 60 % 60, 2);
    out += separator;
    AppendNumber(out, seconds % 60, 2);
    if (twelveHour && !markerBefore)
        out += ' ' + marker;
    return out;
}
