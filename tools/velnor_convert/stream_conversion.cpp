#include "stream_conversion.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace {

// Small enough that a piece and its result stay in the processor's cache
// between the read, the mapping and the write; measured fastest.
constexpr std::size_t kPieceSize = 128 * 1024;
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
    // Not zeroed: every byte is written before it is read.
    std::unique_ptr<char[]> piece(new char[kPieceSize]);
    std::unique_ptr<char[]> result(new char[kResultSize]);
    std::size_t held = 0; // bytes at the piece's start left over from the last round
    bool atEnd = false;
    while (!atEnd) {
        ssize_t n = read(in, piece.get() + held, kPieceSize - held);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return ErrorText("cannot read standard input");
        atEnd = n == 0;
        std::string_view source(piece.get(), held + static_cast<std::size_t>(n));
        MappingStep step = options.encoding == StreamEncoding::Cp932
                               ? MapCp932(options.rules, source, result.get(), kResultSize, atEnd)
                               : MapUtf8(options.rules, source, result.get(), kResultSize, atEnd);
        if (!WriteAll(out, result.get(), step.written))
            return ErrorText("cannot write standard output");
        held = source.size() - step.consumed;
        std::memmove(piece.get(), piece.get() + step.consumed, held);
    }
    return {};
}
