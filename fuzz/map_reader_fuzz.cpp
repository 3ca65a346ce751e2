// The map reader on arbitrary bytes: whatever the file holds, the field
// ends up with a colour 1..6 in every cell, and the echo starts as promised.
#include "fuzz/fuzz_input.h"
#include "referee/core/tincta_manager.h"

#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    std::ostringstream out;
    std::ostringstream err;
    tincta::TinctaManager manager(out, err);
    manager.loadMap(fuzz::inputFile(data, size));

    fuzz::check(manager.field.size() == tincta::kRows, "the field has 41 rows");
    for (const auto &row : manager.field) {
        fuzz::check(row.size() == tincta::kColumns, "every row has 45 cells");
        for (int cell : row)
            fuzz::check(cell >= 1 && cell <= tincta::kColours, "every cell holds 1..6");
    }
    fuzz::check(err.str().rfind("loading map...\n", 0) == 0, "an opened map is announced");
    return 0;
}
