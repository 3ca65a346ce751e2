/*
 * Works out floods, region sizes, scores and the half turn by direct recursion or plain loops, and
 * builds the sample fields to try them on. recolour and regionSize both start from one cell with
 * match -1, which stands for whatever colour that cell has, and pass the real colour on to the
 * four neighbours. territories runs regionSize from two opposite corners over one shared mask. The
 * sample fields come from seeds or from a formula for each cell, so every run gets the same ones.
 */
#include "tests/core/reference_rules.h"

#include "tests/support/field_fixtures.h"

namespace reference {

namespace {

// Callers test this before they index. The sizes are cast to int because row and column may be -1,
// which would turn into a huge number in an unsigned comparison.
bool outside(const Field &field, int row, int column) {
    return row < 0 || column < 0 || row >= static_cast<int>(field.size()) ||
           column >= static_cast<int>(field[0].size());
}

// Takes a plain function pointer, so the lambdas passed in must capture nothing.
Field patterned(int (*colourAt)(int row, int column)) {
    Field field = tincta::emptyField();
    for (int row = 0; row < tincta::kRows; ++row)
        for (int column = 0; column < tincta::kColumns; ++column)
            field[row][column] = colourAt(row, column);
    return field;
}

// A path of colour 1, two cells wide, that winds from the top-left corner
// down to the bottom-right one, on a ground of colours 2 to 6.
Field snake() {
    return patterned([](int row, int column) {
        // Rows go in bands of four: rows 0 and 1 are filled across, rows 2 and 3 only in the last
        // two columns, rows 4 and 5 across again, rows 6 and 7 only in the first two.
        const int band = row / 4;
        const bool across = row % 4 < 2;
        const bool turn = band % 2 == 0 ? column >= tincta::kColumns - 2 : column < 2;
        // Filling the last row makes the path reach the bottom-right corner wherever the last band
        // breaks off.
        if (across || turn || row == tincta::kRows - 1)
            return 1;
        return 2 + (row + column) % 5;
    });
}

}  // namespace

// The new colour must differ from the region's own: a cell that has been overwritten no longer
// matches, and that is what stops the recursion from coming back to it.
void recolour(Field &field, int colour, int match, int row, int column) {
    if (outside(field, row, column))
        return;
    if (match == -1)
        match = field[row][column];
    else if (field[row][column] != match)
        return;
    field[row][column] = colour;
    recolour(field, colour, match, row - 1, column);
    recolour(field, colour, match, row + 1, column);
    recolour(field, colour, match, row, column - 1);
    recolour(field, colour, match, row, column + 1);
}

// Nothing is overwritten here, so the mask is what ends the recursion. A start cell that is
// already marked gives 0, even with match -1.
int regionSize(const Field &field, VisitedMask &visited, int row, int column, int match) {
    if (outside(field, row, column))
        return 0;
    if (match != -1 && field[row][column] != match)
        return 0;
    if (visited[row][column])
        return 0;
    visited[row][column] = true;
    const int colour = field[row][column];
    return 1 + regionSize(field, visited, row - 1, column, colour) +
           regionSize(field, visited, row + 1, column, colour) +
           regionSize(field, visited, row, column - 1, colour) +
           regionSize(field, visited, row, column + 1, colour);
}

ScorePair territories(const Field &field) {
    const int rows = static_cast<int>(field.size());
    const int columns = static_cast<int>(field[0].size());
    // One mask serves both counts, so a region that holds both corners is counted for the first
    // only: a field of one colour gives all its cells and 0.
    VisitedMask visited(rows, std::vector<bool>(columns, false));
    const int first = regionSize(field, visited, 0, 0, -1);
    const int second = regionSize(field, visited, rows - 1, columns - 1, -1);
    return {first, second};
}

void rotateField(Field &field) {
    const int rows = static_cast<int>(field.size());
    const int columns = static_cast<int>(field[0].size());
    // A second field is needed, since writing in place would overwrite cells that are still to be
    // read. Turning twice restores the field.
    Field turned(rows, std::vector<int>(columns, 0));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            turned[r][c] = field[rows - 1 - r][columns - 1 - c];
    field = turned;
}

std::vector<FieldCase> fieldCases(int seeds) {
    std::vector<FieldCase> cases;
    // Seven times the seed plus the colours gives each pair its own number, as the colours span
    // fewer than seven values: seed 1 gives 9 to 13, seed 2 starts at 16.
    for (int colours = 2; colours <= tincta::kColours; ++colours)
        for (int seed = 1; seed <= seeds; ++seed)
            cases.push_back(
                {"random, " + std::to_string(colours) + " colours, seed " + std::to_string(seed),
                 tincta::seededField(static_cast<unsigned>(seed * 7 + colours), colours)});
    // The step of 5 picks the lowest and the highest colour, 1 and 6.
    for (int colour = 1; colour <= tincta::kColours; colour += 5)
        cases.push_back({"one colour " + std::to_string(colour),
                         Field(tincta::kRows, std::vector<int>(tincta::kColumns, colour))});
    cases.push_back({"rows of six colours", patterned([](int row, int) { return row % 6 + 1; })});
    cases.push_back({"columns of three colours, two wide",
                     patterned([](int, int column) { return column / 2 % 3 + 1; })});
    cases.push_back({"diagonal stripes",
                     patterned([](int row, int column) { return (row + column) % 4 + 1; })});
    cases.push_back(
        {"chessboard", patterned([](int row, int column) { return (row + column) % 2 + 1; })});
    cases.push_back({"snake joining the corners", snake()});
    // The corners share colour 3 but lie in different regions, walled off by
    // a column of colour 5.
    cases.push_back({"corners of one colour, apart", patterned([](int row, int column) {
                         if (column == tincta::kColumns / 2)
                             return 5;
                         return (row * 3 + column) % 7 < 4 ? 3 : 1 + (row + column) % 2 * 3;
                     })});
    // Colour 2 meets the top-left region only diagonally, at cell (1, 1).
    cases.push_back({"regions that meet at a corner only", patterned([](int row, int column) {
                         if (row == 0 && column == 0)
                             return 1;
                         // Cells (0, 1) and (1, 0) get colour 4 and shut the corner in.
                         // Recolouring the corner to 4 gives a region of 3 cells, while 2 must
                         // leave it at 1.
                         if (row + column == 1)
                             return 4;
                         return (row + column) % 2 ? 6 : 2;
                     })});
    return cases;
}

}  // namespace reference
