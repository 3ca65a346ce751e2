// The game line reader behind --merge on arbitrary bytes. A line that it
// accepts must come back unchanged through writing and reading again, since
// merged runs are read from the lines that earlier runs wrote.
#include "arena/results/game_result.h"
#include "fuzz/fuzz_input.h"

#include <optional>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string line(reinterpret_cast<const char *>(data), size);
    std::string error;
    const std::optional<arena::GameResult> game = arena::parseGameLine(line, &error);
    if (!game)
        return 0;
    fuzz::check(error.empty(), "an accepted line leaves no error");

    const std::string written = arena::gameLine(*game);
    const std::optional<arena::GameResult> again = arena::parseGameLine(written, &error);
    fuzz::check(again.has_value(), "a written game line is accepted");
    fuzz::check(arena::gameLine(*again) == written, "a written game line reads back the same");
    return 0;
}
