#include "../case_name.h"
#include "text/code_page.h"
#include "text/text_mapping.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class VelnorConvert : public testing::Test {
protected:
    void SetUp() override {
        FDir = std::filesystem::temp_directory_path() /
               ("velnor_convert_test." + std::to_string(getpid()));
        std::filesystem::create_directories(FDir);
    }
    void TearDown() override { std::filesystem::remove_all(FDir); }

    // Runs the converter with `arguments` (already quoted for the shell) on
    // `input`, read from a file or through a pipe; `output` redirects
    // standard output elsewhere than to `out`.
    Outcome Convert(const std::string& arguments, const std::string& input,
                    const std::string& output = {}, bool piped = false) {
        std::ofstream(FDir / "in", std::ios::binary) << input;
        std::string in = "'" + (FDir / "in").string() + "'";
        std::string command = (piped ? "cat " + in + " | '" : std::string("'")) + VELNOR_CONVERT +
                              "' " + arguments + (piped ? " " : " <" + in + " ") +
                              (output.empty() ? ">'" + (FDir / "out").string() + "'" : output) +
                              " 2>'" + (FDir / "err").string() + "'";
        int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(FDir / "out"),
                ReadFile(FDir / "err")};
    }

private:
    std::filesystem::path FDir;
};

struct OptionCase {
    const char* arguments;
    const char* input;
    const char* output;
};

void PrintTo(const OptionCase& c, std::ostream* os) {
    *os << Quoted(c.arguments) << " on " << Quoted(c.input);
}

class ConvertOptions : public VelnorConvert, public testing::WithParamInterface<OptionCase> {};

TEST_P(ConvertOptions, MapLikeTheWindow) {
    Outcome run = Convert(GetParam().arguments, GetParam().input);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, GetParam().output);
    EXPECT_EQ(run.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertOptions,
    testing::Values(
        // The window's start state: half width, katakana, case kept.
        OptionCase{"", "がＡａ\n", "ｶﾞAa\n"},
        OptionCase{"--width full --kana hiragana --case upper", "ｶﾞa ｳﾞ\n", "がＡ　ゔ\n"},
        OptionCase{"--width=keep --kana=keep --case=lower", "ＡA が\n", "ａa が\n"},
        OptionCase{"--width keep --kana keep --case keep", "ＡA がｶﾞ\n", "ＡA がｶﾞ\n"},
        OptionCase{"--width full --width half", "Ａ\n", "A\n"},
        // Line ends as they came, a last line without one included.
        OptionCase{"", "あ\r\nい\n\nう", "ｱ\r\nｲ\n\nｳ"}, OptionCase{"", "", ""},
        // A kana and a mark on different lines stay apart.
        OptionCase{"--width full", "ｶ\nﾞ\r\n", "カ\n\u3099\r\n"},
        // UTF-8 by Unicode's pairs; characters no rule concerns and broken
        // bytes pass unchanged.
        OptionCase{"--width full --kana keep", "\\¥ﾜﾞ\n", "＼￥ヷ\n"},
        OptionCase{"--width half --case upper", "＼￥ゔé\n", "\\¥ｳﾞÉ\n"},
        OptionCase{"", "é〜\xF0\x9F\x98\x80\xFF\xE3\x81\nが\n",
                   "é〜\xF0\x9F\x98\x80\xFF\xE3\x81\nｶﾞ\n"},
        // CP932 keeps the code page's conventions: ￥ narrows to 0x5C.
        OptionCase{"--encoding cp932 --kana keep", "\x81\x8F\x81\x5F\n", "\x5C\x81\x5F\n"},
        // CP932 both ways: が and Ａ, a lone lead byte before the line end and
        // at the end, each read as "・".
        OptionCase{"--encoding cp932", "\x82\xAA\x82\x60\x82\r\n\x82",
                   "\xB6\xDE"
                   "A\xA5\r\n\xA5"},
        // The byte after a lone lead byte is a character of its own: "・　", not "＝@".
        OptionCase{"--encoding cp932 --width full", "\x81 \n", "\x81\x45\x81\x40\n"},
        OptionCase{"--encoding=cp932 --width full",
                   "\xB6\xDE"
                   "a\n",
                   "\x83\x4B\x82\x81\n"}));

struct ErrorCase {
    const char* arguments;
    const char* message;
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << Quoted(c.arguments);
}

class ConvertErrors : public VelnorConvert, public testing::WithParamInterface<ErrorCase> {};

TEST_P(ConvertErrors, NameTheFaultShowUsageAndExitWithTwo) {
    Outcome run = Convert(GetParam().arguments, "abc\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')),
              std::string("velnor-convert: ") + GetParam().message);
    EXPECT_NE(run.err.find("\nUsage: velnor-convert"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertErrors,
    testing::Values(ErrorCase{"--bogus", "unknown option '--bogus'"},
                    ErrorCase{"-w half", "unknown option '-w'"},
                    ErrorCase{"--width wide", "invalid value 'wide' for option '--width'"},
                    ErrorCase{"--kana=", "invalid value '' for option '--kana'"},
                    ErrorCase{"--case UPPER", "invalid value 'UPPER' for option '--case'"},
                    ErrorCase{"--encoding sjis", "invalid value 'sjis' for option '--encoding'"},
                    ErrorCase{"--width full --case", "option '--case' needs a value"},
                    ErrorCase{"file.txt", "unexpected argument 'file.txt'"}));

TEST_F(VelnorConvert, HelpAndVersionGoToStandardOutput) {
    Outcome help = Convert("--help", "abc\n");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: velnor-convert", 0), 0u);
    EXPECT_NE(help.out.find("--encoding utf-8|cp932"), std::string::npos);
    Outcome version = Convert("--version", "abc\n");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "velnor-convert " VELNOR_VERSION "\n");
}

TEST_F(VelnorConvert, OutputThatCannotBeWrittenFailsWithOne) {
    for (const char* arguments : {"", "--help", "--version"}) {
        for (const char* output : {">/dev/full", ">&-"}) {
            Outcome run = Convert(arguments, "abc\n", output);
            EXPECT_EQ(run.status, 1) << arguments << " " << output;
            EXPECT_EQ(run.err.rfind("velnor-convert: cannot write standard output: ", 0), 0u)
                << arguments << " " << output << ": " << run.err;
        }
    }
}

TEST_F(VelnorConvert, InputThatCannotBeReadFailsWithOne) {
    // The later redirection wins: standard input is a folder.
    Outcome run = Convert("", "abc\n", ">/dev/null </");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "velnor-convert: cannot read standard input: Is a directory\n");
}

// Lines far longer than the converter's read pieces, with every character
// boundary landing on a piece's end somewhere: the result equals mapping the
// whole text at once.
TEST_F(VelnorConvert, LongLinesMapWholeAcrossReads) {
    const MappingRules wide{WidthMapping::Full, KanaMapping::Hiragana, CaseMapping::Keep};
    std::string unitUtf8 = "ｶﾞは゛aガ漢ﾟ";
    std::string unitCp932 = AnsiFromUtf8(unitUtf8);
    for (std::size_t shift = 0; shift < 3; ++shift) {
        std::string utf8 = std::string(shift, 'x');
        while (utf8.size() < 700000)
            utf8 += unitUtf8;
        std::string cp932 = std::string(shift, 'x');
        while (cp932.size() < 700000)
            cp932 += unitCp932;
        using Mapper =
            MappingStep (*)(const MappingRules&, std::string_view, char*, std::size_t, bool);
        for (const auto& [arguments, text, map] :
             {std::tuple<const char*, std::string, Mapper>{"--width full --kana hiragana", utf8,
                                                           MapUtf8},
              std::tuple<const char*, std::string, Mapper>{
                  "--width full --kana hiragana --encoding cp932", cp932, MapCp932}}) {
            std::vector<char> expected(text.size() * 3);
            MappingStep whole = map(wide, text, expected.data(), expected.size(), true);
            Outcome run = Convert(arguments, text + "\n" + text);
            std::string line(expected.data(), whole.written);
            ASSERT_EQ(run.status, 0);
            ASSERT_EQ(run.out.size(), 2 * line.size() + 1) << arguments << " shift " << shift;
            EXPECT_TRUE(run.out == line + "\n" + line) << arguments << " shift " << shift;
        }
    }
}

// Many pieces' worth of lines, short ones and one far longer than a piece
// among them, mapped alongside each other and written in order, whether the
// input is a file or a pipe that hands it over in smaller reads.
TEST_F(VelnorConvert, ManyPiecesComeOutInOrder) {
    const MappingRules wide{WidthMapping::Full, KanaMapping::Hiragana, CaseMapping::Upper};
    std::string text;
    for (int line = 0; text.size() < 2'500'000; ++line) {
        text += std::to_string(line) + std::string(line % 97, 'a') + "ｶ";
        if (line % 5 == 0)
            text += "ﾞ";
        if (line == 3000)
            text += std::string(300'000, 'b') + "ﾜﾞ";
        text += line % 7 == 0 ? "\r\n" : "\n";
    }
    text += "ｳ"; // no line end at the end
    std::vector<char> expected(text.size() * 3);
    MappingStep whole = MapUtf8(wide, text, expected.data(), expected.size(), true);
    for (bool piped : {false, true}) {
        Outcome run = Convert("--width full --kana hiragana --case upper", text, {}, piped);
        ASSERT_EQ(run.status, 0) << run.err;
        ASSERT_EQ(run.out.size(), whole.written) << "piped " << piped;
        EXPECT_TRUE(run.out == std::string_view(expected.data(), whole.written))
            << "piped " << piped;
    }
}

} // namespace
