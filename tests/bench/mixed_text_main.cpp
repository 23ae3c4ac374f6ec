// velnor-mixed-text BYTES [utf-8|cp932]: writes at least BYTES bytes of mixed
// Japanese lines to standard output, the same for every run.
#include "mixed_japanese_text.h"

#include "text/code_page.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fputs("Usage: velnor-mixed-text BYTES [utf-8|cp932]\n", stderr);
        return 2;
    }
    std::size_t bytes = std::strtoull(argv[1], nullptr, 10);
    bool utf8 = argc == 3 && std::string(argv[2]) == "utf-8";
    MixedJapaneseText generator(20240601);
    constexpr std::size_t kChunk = 1 << 20;
    for (std::size_t done = 0; done < bytes;) {
        std::string text = generator.Lines(kChunk);
        done += text.size();
        if (utf8)
            text = Utf8FromAnsi(text);
        std::fwrite(text.data(), 1, text.size(), stdout);
    }
    return 0;
}
