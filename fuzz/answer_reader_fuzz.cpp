// The answer reader on arbitrary bytes: any file gives a number or nothing,
// never a crash or undefined behaviour.
#include "fuzz/fuzz_input.h"
#include "referee/players/exchange_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    tincta::readAnswerFile(fuzz::inputFile(data, size));
    return 0;
}
