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
#include <utility>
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

// Each worker takes the next piece of input, maps it and hands its result
// to be written in turn. Reading and writing go one worker at a time, in
// order; the mapping runs alongside the others' reads, mappings and writes.
// A result that is not yet next waits in its buffer while its worker goes
// on to the next piece; whichever worker hands over the next result writes
// it, and any that follow it and are ready. So no worker sleeps waiting for
// its turn while there is input to map.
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
        // Two results a worker: the one it maps into, and one waiting its turn.
        for (unsigned i = 0; i < 2 * workers; ++i) {
            FResults.emplace_back(new char[kResultSize]); // not zeroed: written before read
            FFree.push_back(FResults.back().get());
        }
        FWaiting.resize(FResults.size());
        std::vector<std::unique_ptr<char[]>> pieces;
        for (unsigned i = 0; i < workers; ++i)
            pieces.emplace_back(new char[kPieceSize]);
        std::vector<std::thread> helpers;
        // Helpers start once the input is known to be longer than one piece.
        Work(pieces[0].get(), [&] {
            for (unsigned i = 1; i < workers; ++i)
                helpers.emplace_back([this, piece = pieces[i].get()] { Work(piece, [] {}); });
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

    // A result waiting to be written, in the slot of its piece's number.
    struct Waiting {
        bool ready = false;
        char* bytes = nullptr;
        std::size_t size = 0;
    };

    template <class OnFirstPiece> void Work(char* text, OnFirstPiece onFirstPiece) {
        bool first = true;
        for (;;) {
            char* result = FreeResult();
            Piece piece;
            if (!Take(text, result, piece)) {
                std::lock_guard lock(FOutput);
                FFree.push_back(result);
                FResultFreed.notify_one();
                return;
            }
            if (first && !piece.last)
                onFirstPiece();
            first = false;
            if (!piece.mapped)
                piece.written = Map(std::string_view(text, piece.size), result, true).written;
            Put(piece, result);
        }
    }

    MappingStep Map(std::string_view source, char* result, bool final) const {
        return FOptions.encoding == StreamEncoding::Cp932
                   ? MapCp932(FOptions.rules, source, result, kResultSize, final)
                   : MapUtf8(FOptions.rules, source, result, kResultSize, final);
    }

    // Waits for a free result buffer. One always comes: the worker of the
    // next piece to be written took its buffer before taking the piece, and
    // writing that piece frees it and the buffers of those ready after it.
    char* FreeResult() {
        std::unique_lock lock(FOutput);
        FResultFreed.wait(lock, [&] { return !FFree.empty(); });
        char* result = FFree.back();
        FFree.pop_back();
        return result;
    }

    // Reads the next piece into `text`; false once the input is used up
    // or has failed. A piece without a line end is mapped here, into `result`.
    bool Take(char* text, char* result, Piece& piece) {
        std::lock_guard lock(FInput);
        if (FAtEnd || FFailed)
            return false;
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
                MappingStep step = Map(std::string_view(text, piece.size), result, false);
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

    // Hands over a piece's result. The worker that finds no other writing
    // writes, outside the lock, every result from the next one on that is
    // ready, and frees their buffers.
    void Put(const Piece& piece, char* result) {
        std::unique_lock lock(FOutput);
        FWaiting[piece.number % FWaiting.size()] = {true, result, piece.written};
        if (FWriting)
            return;
        FWriting = true;
        for (Waiting* next; (next = &FWaiting[FTurn % FWaiting.size()])->ready;) {
            Waiting ready = std::exchange(*next, {});
            bool write = FError.empty();
            lock.unlock();
            std::string error;
            if (write && !WriteAll(FOut, ready.bytes, ready.size))
                error = ErrorText("cannot write standard output");
            lock.lock();
            if (!error.empty() && FError.empty()) {
                FError = std::move(error);
                FFailed = true;
            }
            FFree.push_back(ready.bytes);
            ++FTurn;
            FResultFreed.notify_one();
        }
        FWriting = false;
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

    std::vector<std::unique_ptr<char[]>> FResults;
    std::mutex FOutput; // guards the writing role, the results' buffers, FTurn and FError
    std::vector<char*> FFree;
    std::condition_variable FResultFreed;
    std::vector<Waiting> FWaiting; // by piece number, modulo its size
    bool FWriting = false;         // a worker is writing
    std::uint64_t FTurn = 0;       // the number of the piece to write next
    std::string FError;
    std::atomic<bool> FFailed = false; // set with FError: the others stop taking pieces
};

} // namespace

std::string ConvertStream(const ConvertOptions& options, int in, int out) {
    auto conversion = std::make_unique<TStreamConversion>(options, in, out);
    return conversion->Run();
}
