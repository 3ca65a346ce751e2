// The sample player's field reader on arbitrary bytes: every field cell gets
// a character code minus 48 (or the end-of-file value -22), and the border
// around the field is never written.
#include "fuzz/fuzz_input.h"
#include "lookahead/lookahead.h"

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    // The reader only reads, so the bytes need no copy.
    std::FILE *in = fmemopen(const_cast<std::uint8_t *>(data), size, "r");
    lookahead::readField(in);
    if (in)
        std::fclose(in);

    using namespace lookahead;
    for (int row = 0; row < kBoardRows; ++row) {
        for (int column = 0; column < kBoardColumns; ++column) {
            const int value = board[at(row, column)];
            const bool inField =
                row >= 1 && row <= kFieldRows && column >= 1 && column <= kFieldColumns;
            if (inField)
                fuzz::check(value >= -48 && value <= 207, "a field cell is a byte minus 48");
            else
                fuzz::check(value == 0, "the border stays untouched");
        }
    }
    return 0;
}
