#pragma once

#include <utility>
#include <vector>

namespace tincta {

// The game field: rows of colour numbers, addressed as field[row][column].
// Row 0 is the top row, column 0 the left column. Every cell holds a colour
// from 1 to 6 once the field has been filled; a field just built holds 0.
using Field = std::vector<std::vector<int>>;

// One bit per cell; marks the cells that a count has already reached.
using VisitedMask = std::vector<std::vector<bool>>;

// Region sizes of team 0 (first) and team 1 (second).
using ScorePair = std::pair<int, int>;

constexpr int kRows = 41;
constexpr int kColumns = 45;
constexpr int kCells = kRows * kColumns;
constexpr int kColours = 6;

// A field of kRows x kColumns cells, all 0.
Field emptyField();

// Floods the region of cell (row, column) with `colour`. `match` is the
// colour the walk may enter, or -1 for the colour of the start cell. A
// `colour` equal to the colour matched leaves the field as it is.
void recolour(Field &field, int colour, int match, int row, int column);

// Counts the cells of the region of (row, column) that `visited` does not
// hold yet, and marks exactly those. `match` is the region's colour, or -1
// for the colour of the start cell.
int regionSize(const Field &field, VisitedMask &visited, int row, int column, int match);

// Both teams' scores: the regions of the top-left and bottom-right cells.
// The two counts share one mask, so a cell is never counted twice: when both
// corners lie in one region, team 0 gets all of it and team 1 gets 0.
ScorePair territories(const Field &field);

// Turns the field by 180 degrees, so that the second team finds its own
// corner at the top-left cell.
void rotateField(Field &field);

}  // namespace tincta
