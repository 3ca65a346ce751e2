// Replays a fuzz target's corpus without the fuzzer: every file named, and
// every file in every folder named, goes once through LLVMFuzzerTestOneInput.
// This lets the ordinary test suite run the seeds and the regression inputs
// under any compiler. Fails when there was nothing to replay.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

namespace {

void replay(const std::filesystem::path &path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::cerr << "cannot read " << path << "\n";
        std::exit(1);
    }
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file),
                                  std::istreambuf_iterator<char>()};
    // Handed over as the fuzzer does: in a buffer of exactly the input's size,
    // so that AddressSanitizer sees a read past its end, and never as a null
    // pointer, not even for an empty input.
    const std::unique_ptr<std::uint8_t[]> input(new std::uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), input.get());
    LLVMFuzzerTestOneInput(input.get(), bytes.size());
}

}  // namespace

int main(int argc, char **argv) {
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path named = argv[i];
        if (std::filesystem::is_directory(named)) {
            for (const auto &entry : std::filesystem::directory_iterator(named))
                if (entry.is_regular_file())
                    inputs.push_back(entry.path());
        } else {
            inputs.push_back(named);
        }
    }
    if (inputs.empty()) {
        std::cerr << "usage: " << argv[0] << " FILE-OR-FOLDER...: nothing to replay\n";
        return 1;
    }
    // A fixed order, so that a failure reproduces the same way every time.
    std::sort(inputs.begin(), inputs.end());
    for (const auto &input : inputs) {
        std::cout << "replaying " << input.filename().string() << std::endl;
        replay(input);
    }
    std::cout << "replayed " << inputs.size() << " inputs\n";
    return 0;
}
