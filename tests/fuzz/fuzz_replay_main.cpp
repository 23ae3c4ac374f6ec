// Runs a fuzz target over the files of its committed corpus, for builds
// without libFuzzer: ctest runs it on every build.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

// Defined by the fuzz target this program is linked with.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
    std::size_t files = 0;
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path path(argv[i]);
        std::vector<std::filesystem::path> inputs;
        if (std::filesystem::is_directory(path)) {
            // Only the directory's own entries are read, not its subdirectories.
            for (const auto& entry : std::filesystem::directory_iterator(path))
                inputs.push_back(entry.path());
        } else {
            inputs.push_back(path);
        }
        for (const auto& input : inputs) {
            std::ifstream in(input, std::ios::binary);
            // A path that cannot be opened yields an empty input, which is still run and counted.
            std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
            // The result is ignored; a target reports a fault by aborting, which ends this run.
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                   bytes.size());
            ++files;
        }
    }
    std::printf("%zu inputs ran\n", files);
    // Exits with 1 when no input ran, so an empty corpus fails under ctest.
    return files == 0 ? 1 : 0;
}
