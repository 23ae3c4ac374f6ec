/*
 * Parses the converter's command-line arguments into a ParsedOptions. Each option has a small
 * table pairing its accepted words with enum values, and one lookup serves all four tables.
 * Parsing stops at the first bad argument and returns the error with the options read so far.
 * --help and --version only set flags and let parsing go on, so main can still report a later bad
 * argument before acting on them.
 */
#include "convert_options.h"

#include <optional>
#include <string_view>

// Printed by main for --help, and after the error line when parsing fails.
const char* const kConvertUsage =
    "Usage: velnor-convert [OPTION]...\n"
    "Maps the width, kana and letter case of each line of standard input to\n"
    "standard output.\n"
    "\n"
    "  --width half|full|keep         full-width to half-width, the reverse, or\n"
    "                                 neither (default: half)\n"
    "  --kana katakana|hiragana|keep  hiragana to katakana, the reverse, or\n"
    "                                 neither (default: katakana)\n"
    "  --case lower|upper|keep        capital to small letters, the reverse, or\n"
    "                                 neither (default: keep)\n"
    "  --encoding utf-8|cp932         encoding of both streams (default: utf-8)\n"
    "  --help                         show this help and exit\n"
    "  --version                      show the version and exit\n"
    "\n"
    "In UTF-8 the rules are Unicode's: its wide and narrow pairs (\\ and ＼,\n"
    "¥ and ￥, half-width kana, joined with a following voiced mark when\n"
    "widened), every hiragana and katakana pair, and the simple case mappings\n"
    "of every script. In CP932 they are the Japanese Windows code page's, as in\n"
    "the Velnor window: only its characters are mapped, and ￥ narrows to \\.\n";

namespace {

// Pairs one word accepted on the command line with the enum value it selects.
template <class T> struct Choice {
    std::string_view name;
    T value;
};

// Linear, exact and case-sensitive match: "Half" or "HALF" is not found. The first matching entry
// wins; every table's names are distinct.
template <class T, std::size_t N>
std::optional<T> Lookup(const Choice<T> (&choices)[N], std::string_view name) {
    for (const Choice<T>& choice : choices) {
        if (choice.name == name)
            return choice.value;
    }
    return std::nullopt;
}

constexpr Choice<WidthMapping> kWidths[] = {
    {"half", WidthMapping::Half}, {"full", WidthMapping::Full}, {"keep", WidthMapping::Keep}};
constexpr Choice<KanaMapping> kKanas[] = {{"katakana", KanaMapping::Katakana},
                                          {"hiragana", KanaMapping::Hiragana},
                                          {"keep", KanaMapping::Keep}};
constexpr Choice<CaseMapping> kCases[] = {
    {"lower", CaseMapping::Lower}, {"upper", CaseMapping::Upper}, {"keep", CaseMapping::Keep}};
constexpr Choice<StreamEncoding> kEncodings[] = {{"utf-8", StreamEncoding::Utf8},
                                                 {"cp932", StreamEncoding::Cp932}};

// Sets `target` from `value`; returns false when the value is not one of the choices.
template <class T, std::size_t N>
bool Assign(const Choice<T> (&choices)[N], std::string_view value, T& target) {
    std::optional<T> found = Lookup(choices, value);
    if (found)
        target = *found;
    return found.has_value();
}

} // namespace

ParsedOptions ParseConvertOptions(const std::vector<std::string>& arguments) {
    ParsedOptions parsed;
    ConvertOptions& options = parsed.options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view argument = arguments[i];
        // The flags do not end the loop. With "--help --bogus", the error is still set and main
        // reports it instead of printing help.
        if (argument == "--help") {
            options.help = true;
            continue;
        }
        if (argument == "--version") {
            options.version = true;
            continue;
        }
        // With no '=', find returns npos and the whole argument becomes the name. "--width=full"
        // gives "--width"; "--width" stays "--width".
        std::string_view name = argument.substr(0, argument.find('='));
        // A value given this way also reaches here: "--width half full" fails on "full" as an
        // unexpected argument.
        if (name != "--width" && name != "--kana" && name != "--case" && name != "--encoding") {
            parsed.error = argument.starts_with("-")
                               ? "unknown option '" + std::string(argument) + "'"
                               : "unexpected argument '" + std::string(argument) + "'";
            return parsed;
        }
        std::string value;
        // The name is shorter only when '=' was found. "--width=" yields an empty value, which
        // matches no choice and is reported as an invalid value.
        if (name.size() < argument.size()) {
            value = argument.substr(name.size() + 1);
        } else if (i + 1 < arguments.size()) {
            // The next argument is taken whatever it looks like, so "--width --help" reports
            // '--help' as an invalid value for --width.
            value = arguments[++i];
        } else {
            parsed.error = "option '" + std::string(name) + "' needs a value";
            return parsed;
        }
        bool known = name == "--width"  ? Assign(kWidths, value, options.rules.width)
                     : name == "--kana" ? Assign(kKanas, value, options.rules.kana)
                     : name == "--case" ? Assign(kCases, value, options.rules.letterCase)
                                        : Assign(kEncodings, value, options.encoding);
        if (!known) {
            parsed.error = "invalid value '" + value + "' for option '" + std::string(name) + "'";
            return parsed;
        }
    }
    return parsed;
}
