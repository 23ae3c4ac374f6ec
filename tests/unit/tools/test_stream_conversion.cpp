#include "text/code_page.h"
#include "text/text_mapping.h"
#include "velnor_convert/stream_conversion.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Many pieces' worth of lines, with the kana and marks that a cut in the
// wrong place would part, and a line longer than a piece.
std::string LongText() {
    std::string text;
    for (int line = 0; text.size() < 1'500'000; ++line) {
        text += std::to_string(line) + std::string(line % 61, 'a') + "ｶﾞは゛";
        if (line == 2000)
            text += std::string(200'000, 'b') + "ﾜﾞ";
        text += line % 5 == 0 ? "ｳ\r\n" : "ｳ\n";
    }
    return text;
}

std::string MapWhole(const ConvertOptions& options, const std::string& text) {
    std::string out(3 * text.size(), '\0');
    MappingStep step = options.encoding == StreamEncoding::Cp932
                           ? MapCp932(options.rules, text, out.data(), out.size())
                           : MapUtf8(options.rules, text, out.data(), out.size());
    out.resize(step.written);
    return out;
}

// A descriptor of a temporary file that holds `text`, at its start.
int FileHolding(const std::string& text) {
    std::FILE* file = std::tmpfile();
    if (file == nullptr)
        return -1;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fflush(file);
    int fd = dup(fileno(file));
    std::fclose(file);
    lseek(fd, 0, SEEK_SET);
    return fd;
}

// Reads everything from `fd` on a thread of its own, so that a writer to the
// other end of its pipe never blocks for good.
class TDrain {
public:
    explicit TDrain(int fd)
        : FThread([this, fd] {
              char buffer[65536];
              for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
                  FText.append(buffer, static_cast<std::size_t>(n));
              close(fd);
          }) {}
    std::string Text() {
        FThread.join();
        return FText;
    }

private:
    std::string FText;
    std::thread FThread;
};

struct StreamCase {
    const char* name;
    StreamEncoding encoding;
    bool piped; // the input through a pipe, written in odd-sized chunks; else a file
};

void PrintTo(const StreamCase& c, std::ostream* os) {
    *os << c.name;
}

class StreamConversion : public testing::TestWithParam<StreamCase> {};

// The workers map pieces alongside each other and write them in order; the
// result is the whole text mapped at once.
TEST_P(StreamConversion, WorkersWriteTheWholeTextMappedInOrder) {
    ConvertOptions options;
    options.rules = {WidthMapping::Full, KanaMapping::Katakana, CaseMapping::Upper};
    options.encoding = GetParam().encoding;
    std::string text = LongText();
    if (options.encoding == StreamEncoding::Cp932)
        text = AnsiFromUtf8(text);

    int in = -1;
    std::thread feeder;
    if (GetParam().piped) {
        int pipeIn[2];
        ASSERT_EQ(pipe(pipeIn), 0);
        in = pipeIn[0];
        feeder = std::thread([&text, fd = pipeIn[1]] {
            for (std::size_t at = 0, chunk = 1; at < text.size();
                 at += chunk, chunk = chunk * 7 % 70001)
                if (write(fd, text.data() + at, std::min(chunk, text.size() - at)) < 0)
                    break;
            close(fd);
        });
    } else {
        in = FileHolding(text);
        ASSERT_GE(in, 0);
    }
    int pipeOut[2];
    ASSERT_EQ(pipe(pipeOut), 0);
    TDrain drain(pipeOut[0]);

    std::string error = ConvertStream(options, in, pipeOut[1]);
    close(pipeOut[1]);
    close(in);
    if (feeder.joinable())
        feeder.join();

    EXPECT_EQ(error, "");
    std::string out = drain.Text();
    std::string expected = MapWhole(options, text);
    ASSERT_EQ(out.size(), expected.size());
    EXPECT_TRUE(out == expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StreamConversion,
    testing::Values(StreamCase{"UTF-8 from a pipe", StreamEncoding::Utf8, true},
                    StreamCase{"UTF-8 from a file", StreamEncoding::Utf8, false},
                    StreamCase{"CP932 from a pipe", StreamEncoding::Cp932, true},
                    StreamCase{"CP932 from a file", StreamEncoding::Cp932, false}));

// A file is read from where its descriptor stands, not from its start, to
// its end, where the descriptor is left, as reading it would leave it: one
// whose last character has no line end after it, mapped as the text's last,
// and one of whole pieces, each ending with a line end.
TEST(StreamConversion, FileFromItsOffsetToItsEnd) {
    ConvertOptions options;
    options.rules = {WidthMapping::Full, KanaMapping::Hiragana, CaseMapping::Keep};
    std::string wholePieces;
    while (wholePieces.size() < 512 * 1024)
        wholePieces += std::string(1020, 'a') + "ｶ\n"; // 1024 bytes
    for (const std::string& text : {LongText() + "ｶ", wholePieces}) {
        const std::string skipped(5001, 'x');
        int in = FileHolding(skipped + text);
        ASSERT_GE(in, 0);
        ASSERT_EQ(lseek(in, static_cast<off_t>(skipped.size()), SEEK_SET), 5001);
        int pipeOut[2];
        ASSERT_EQ(pipe(pipeOut), 0);
        TDrain drain(pipeOut[0]);

        std::string error = ConvertStream(options, in, pipeOut[1]);
        close(pipeOut[1]);
        off_t left = lseek(in, 0, SEEK_CUR);
        close(in);

        EXPECT_EQ(error, "");
        EXPECT_EQ(left, static_cast<off_t>(skipped.size() + text.size()));
        std::string out = drain.Text();
        std::string expected = MapWhole(options, text);
        ASSERT_EQ(out.size(), expected.size()) << text.size();
        EXPECT_TRUE(out == expected);
    }
}

} // namespace
