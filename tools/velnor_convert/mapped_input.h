#pragma once

#include <cstddef>
#include <string_view>
#include <sys/types.h>

// The rest of a regular file, from its descriptor's offset to its end,
// mapped into memory so that it is read without being copied. Empty for
// anything else (a pipe, a terminal, a folder), for less than `smallest`
// bytes, or when the file cannot be mapped: the caller then reads it.
class TMappedInput {
public:
    TMappedInput(int fd, std::size_t smallest);
    ~TMappedInput();
    TMappedInput(const TMappedInput&) = delete;
    TMappedInput& operator=(const TMappedInput&) = delete;

    std::string_view Text() const { return FText; }
    // The file offset just past Text().
    off_t End() const { return FEnd; }

private:
    void* FMap = nullptr;
    std::size_t FMapSize = 0;
    std::string_view FText;
    off_t FEnd = 0;
};
