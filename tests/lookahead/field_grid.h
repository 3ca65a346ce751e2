// Fields as the referee holds them (41 rows of 45 colours, row 0 at the top),
// and the bytes of "tincta.in" that carry them, for the lookahead tests and
// benchmark.
#pragma once

#include <array>
#include <string>

namespace lookahead_test {

constexpr int kRows = 41;
constexpr int kColumns = 45;

using Grid = std::array<std::array<int, kColumns>, kRows>;

// One line of 45 digits per row, each ended by `lineEnd`.
std::string fieldText(const Grid &grid, const std::string &lineEnd = "\n");

// The inverse of fieldText for sound text; any line end is accepted.
Grid parseField(const std::string &text);

// A field stored under tests/lookahead/data (name without folder).
Grid loadDataField(const std::string &name);

Grid uniformField(int colour);

// Every cell drawn from 1..colours by a fixed generator: the same field for
// the same seed on every machine.
Grid randomField(unsigned seed, int colours);

// The field turned by 180 degrees, as the referee shows it to the second team.
Grid turned(const Grid &grid);

}  // namespace lookahead_test
