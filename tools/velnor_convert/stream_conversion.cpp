#include "stream_conversion.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Small enough that a piece and its result stay in the processor's cache
// between the read, the mapping and the write; measured fastest.
constexpr std::size_t kPieceSize = 128 * 1024;
// No character's form is more than three times as long as the character
// (a in UTF-8 becomes ａ), so a piece's result always fits.
constexpr std::size_t kResultSize = 3 * kPieceSize;
constexpr unsigned kMostWorkers = 4;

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

struct Buffers {
    std::unique_ptr<char[]> piece{new char[kPieceSize]}; // not zeroed: written before read
    std::unique_ptr<char[]> result{new char[kResultSize]};
};

// Each worker takes the next piece of input, maps it and writes its result
// when every earlier piece's result is written. Reading and writing go one
// worker at a time, in order; the mapping runs alongside the others' reads,
// mappings and writes.
//
// No rule joins characters across a line end, and a line end is never part
// of another character, so a piece cut after a line end maps alone exactly as
// within the whole text. A piece without a line end (a very long line) is
// mapped while its worker still holds the input, with its last character
// held back for the next piece should a following one join it.
class TStreamConversion {
public:
    TStreamConversion(const ConvertOptions& options, int in, int out)
        : FOptions(options), FIn(in), FOut(out) {}

    std::string Run() {
        unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, kMostWorkers);
        std::vector<Buffers> buffers(workers);
        std::vector<std::thread> helpers;
        // Helpers start once the input is known to be longer than one piece.
        Work(buffers[0], [&] {
            for (unsigned i = 1; i < workers; ++i)
                helpers.emplace_back([this, &buffers, i] { Work(buffers[i], [] {}); });
        });
        for (std::thread& helper : helpers)
            helper.join();
        return FError;
    }

private:
    struct Piece {
        std::uint64_t number = 0;
        std::size_t size = 0;
        bool last = false;
        bool mapped = false; // mapped while taking it: `written` bytes of result
        std::size_t written = 0;
    };

    template <class OnFirstPiece> void Work(Buffers& buffers, OnFirstPiece onFirstPiece) {
        bool first = true;
        Piece piece;
        while (Take(buffers, piece)) {
            if (first && !piece.last)
                onFirstPiece();
            first = false;
            if (!piece.mapped)
                piece.written = Map(std::string_view(buffers.piece.get(), piece.size),
                                    buffers.result.get(), true)
                                    .written;
            Put(piece, buffers.result.get());
        }
    }

    MappingStep Map(std::string_view source, char* result, bool final) const {
        return FOptions.encoding == StreamEncoding::Cp932
                   ? MapCp932(FOptions.rules, source, result, kResultSize, final)
                   : MapUtf8(FOptions.rules, source, result, kResultSize, final);
    }

    // Reads the next piece into `buffers`; false once the input is used up
    // or has failed. A piece without a line end is mapped here.
    bool Take(Buffers& buffers, Piece& piece) {
        std::lock_guard lock(FInput);
        if (FAtEnd || FFailed)
            return false;
        char* text = buffers.piece.get();
        std::memcpy(text, FCarry, FCarried);
        ssize_t n;
        do
            n = read(FIn, text + FCarried, kPieceSize - FCarried);
        while (n < 0 && errno == EINTR);
        if (n < 0) {
            FAtEnd = true;
            Fail(ErrorText("cannot read standard input"));
            return false;
        }
        FAtEnd = n == 0;
        piece.last = FAtEnd;
        piece.number = FNextPiece++;
        piece.size = FCarried + static_cast<std::size_t>(n);
        piece.mapped = false;
        std::size_t cut = piece.size;
        if (!FAtEnd) {
            const void* lineEnd = memrchr(text, '\n', piece.size);
            if (lineEnd != nullptr) {
                cut = static_cast<std::size_t>(static_cast<const char*>(lineEnd) - text) + 1;
            } else {
                MappingStep step =
                    Map(std::string_view(text, piece.size), buffers.result.get(), false);
                piece.mapped = true;
                piece.written = step.written;
                cut = step.consumed;
            }
        }
        // What is held back: the bytes after the last line end, or a
        // character that the next piece may complete.
        FCarried = piece.size - cut;
        std::memcpy(FCarry, text + cut, FCarried);
        piece.size = cut;
        return true;
    }

    void Put(const Piece& piece, const char* result) {
        std::unique_lock lock(FOutput);
        FTurnChanged.wait(lock, [&] { return FTurn == piece.number; });
        if (FError.empty() && !WriteAll(FOut, result, piece.written)) {
            FError = ErrorText("cannot write standard output");
            FFailed = true;
        }
        ++FTurn;
        FTurnChanged.notify_all();
    }

    void Fail(std::string message) {
        std::lock_guard lock(FOutput);
        if (FError.empty())
            FError = std::move(message);
        FFailed = true;
    }

    const ConvertOptions& FOptions;
    const int FIn;
    const int FOut;

    std::mutex FInput; // guards the reading, FCarry and FNextPiece
    bool FAtEnd = false;
    char FCarry[kPieceSize];
    std::size_t FCarried = 0;
    std::uint64_t FNextPiece = 0;

    std::mutex FOutput; // guards the writing, FTurn and FError
    std::condition_variable FTurnChanged;
    std::uint64_t FTurn = 0; // the number of the piece to write next
    std::string FError;
    std::atomic<bool> FFailed = false; // set with FError: the others stop taking pieces
};

} // namespace

std::string ConvertStream(const ConvertOptions& options, int in, int out) {
    auto conversion = std::make_unique<TStreamConversion>(options, in, out);
    return conversion->Run();
}
