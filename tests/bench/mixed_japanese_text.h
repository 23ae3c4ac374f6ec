#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Deterministic everyday Japanese text in CP932 for benchmarks: hiragana,
// kanji, full-width and half-width katakana with voiced marks, ASCII and
// full-width Latin letters and digits, punctuation and spaces, mixed in
// roughly the proportions of ordinary writing. The same seed gives the same text.
class MixedJapaneseText {
public:
    explicit MixedJapaneseText(std::uint32_t seed) : FState(seed == 0 ? 1 : seed) {}

    // Exactly `bytes` bytes, cut without regard to characters, like the window's
    // 1024-byte cut.
    std::string Line(std::size_t bytes);

    // Whole lines of 20 to 300 bytes ending in "\n", or now and then "\r\n",
    // until at least `bytes` bytes exist.
    std::string Lines(std::size_t bytes);

private:
    std::uint32_t Next();
    void AppendWord(std::string& text);

    std::uint32_t FState;
};
