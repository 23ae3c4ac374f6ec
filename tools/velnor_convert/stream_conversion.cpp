#include "stream_conversion.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kPieceSize = 256 * 1024;
// No character's form is more than three times as long as the character
// (a in UTF-8 becomes ａ), so a piece's result always fits.
constexpr std::size_t kResultSize = 3 * kPieceSize;

bool WriteAll(int out, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = write(out, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::string ErrorText(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

} // namespace

// No rule joins characters across a line end, and a line end is never part of
// another character, so mapping the stream piece by piece maps every line
// whole and keeps its LF or CRLF (or its absence at the end) as it came.
std::string ConvertStream(const ConvertOptions& options, int in, int out) {
    std::vector<char> piece(kPieceSize);
    std::vector<char> result(kResultSize);
    std::size_t held = 0; // bytes at the piece's start left over from the last round
    bool atEnd = false;
    while (!atEnd) {
        ssize_t n = read(in, piece.data() + held, piece.size() - held);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return ErrorText("cannot read standard input");
        atEnd = n == 0;
        std::string_view source(piece.data(), held + static_cast<std::size_t>(n));
        MappingStep step =
            options.encoding == StreamEncoding::Cp932
                ? MapCp932(options.rules, source, result.data(), result.size(), atEnd)
                : MapUtf8(options.rules, source, result.data(), result.size(), atEnd);
        if (!WriteAll(out, result.data(), step.written))
            return ErrorText("cannot write standard output");
        held = source.size() - step.consumed;
        std::memmove(piece.data(), piece.data() + step.consumed, held);
    }
    return {};
}
