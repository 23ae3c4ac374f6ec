#include "convert_options.h"
#include "stream_conversion.h"

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    ParsedOptions parsed = ParseConvertOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "velnor-convert: %s\n%s", parsed.error.c_str(), kConvertUsage);
        return 2;
    }
    if (parsed.options.help) {
        std::fputs(kConvertUsage, stdout);
        return 0;
    }
    if (parsed.options.version) {
        std::puts("velnor-convert " VELNOR_VERSION);
        return 0;
    }
    std::string error = ConvertStream(parsed.options, STDIN_FILENO, STDOUT_FILENO);
    if (!error.empty()) {
        std::fprintf(stderr, "velnor-convert: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
