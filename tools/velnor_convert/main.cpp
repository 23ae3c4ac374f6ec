/*
 * Runs the converter and sets its exit status. A parse error gives 2. A read, write or flush
 * failure gives 1. Help and version print and exit without reading input; otherwise standard input
 * is converted to standard output.
 */
#include "convert_options.h"
#include "stream_conversion.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// Standard output is buffered: a write that fails (a full disk, a closed
// output) shows only when the buffer is flushed.
int FlushStandardOutput() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return 0;
    std::fprintf(stderr, "velnor-convert: cannot write standard output: %s\n",
                 std::strerror(errno));
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    // argv + 1 skips the program name, as ParseConvertOptions expects.
    ParsedOptions parsed = ParseConvertOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "velnor-convert: %s\n%s", parsed.error.c_str(), kConvertUsage);
        return 2;
    }
    // Checked before version, so giving both prints only the help.
    if (parsed.options.help) {
        std::fputs(kConvertUsage, stdout);
        return FlushStandardOutput();
    }
    if (parsed.options.version) {
        // VELNOR_VERSION must expand to a string literal for this concatenation to compile.
        std::puts("velnor-convert " VELNOR_VERSION);
        return FlushStandardOutput();
    }
    // ConvertStream writes through the descriptor with write(), not through stdout's buffer, so no
    // flush is needed here.
    std::string error = ConvertStream(parsed.options, STDIN_FILENO, STDOUT_FILENO);
    if (!error.empty()) {
        std::fprintf(stderr, "velnor-convert: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
