#include "fuzz/fuzz_input.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fuzz {

namespace {

// A fresh folder per process, so that fuzzer runs side by side (or a
// replay next to a fuzzer) never read each other's inputs.
class InputFolder {
public:
    InputFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tincta-fuzz-XXXXXX");
        if (!mkdtemp(pattern.data())) {
            std::perror("fuzz: cannot make a temporary folder");
            std::abort();
        }
        folder = pattern;
        file = (folder / "input").string();
    }
    ~InputFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    InputFolder(const InputFolder &) = delete;
    InputFolder &operator=(const InputFolder &) = delete;

    std::filesystem::path folder;
    std::string file;
};

}  // namespace

std::string inputFile(const std::uint8_t *data, std::size_t size) {
    static const InputFolder input;
    // A new file rather than the old one emptied: on ext4, emptying a file
    // that was just written forces it to disk on close, which costs more than
    // the whole read.
    std::remove(input.file.c_str());
    std::FILE *file = std::fopen(input.file.c_str(), "wb");
    if (!file || (size > 0 && std::fwrite(data, 1, size, file) != size) || std::fclose(file) != 0) {
        std::perror("fuzz: cannot write the input file");
        std::abort();
    }
    return input.file;
}

void check(bool holds, const char *promise) {
    if (holds)
        return;
    std::fprintf(stderr, "fuzz: broken promise: %s\n", promise);
    std::abort();
}

}  // namespace fuzz
