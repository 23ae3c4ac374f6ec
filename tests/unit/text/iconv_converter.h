#pragma once

#include <iconv.h>
#include <optional>
#include <string>

// glibc's own converter, as the independent judge of the generated tables.
class Iconv {
public:
    Iconv(const char* to, const char* from) : FHandle(iconv_open(to, from)) {}
    ~Iconv() { iconv_close(FHandle); }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    // The whole of `in` converted, or nothing when any of it is refused.
    std::optional<std::string> Convert(const std::string& in) {
        iconv(FHandle, nullptr, nullptr, nullptr, nullptr);
        char out[64];
        auto* src = const_cast<char*>(in.data());
        std::size_t srcLeft = in.size();
        char* dst = out;
        std::size_t dstLeft = sizeof out;
        if (iconv(FHandle, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1) ||
            srcLeft != 0)
            return std::nullopt;
        return std::string(out, static_cast<std::size_t>(dst - out));
    }

private:
    iconv_t FHandle;
};
