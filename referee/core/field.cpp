#include "field.h"

namespace tincta {

namespace {

bool outside(const Field &field, int row, int column) {
    return row < 0 || column < 0 || row >= static_cast<int>(field.size()) ||
           column >= static_cast<int>(field[0].size());
}

}  // namespace

Field emptyField() {
    return Field(kRows, std::vector<int>(kColumns, 0));
}

void recolour(Field &field, int colour, int match, int row, int column) {
    if (outside(field, row, column))
        return;
    int &cell = field[row][column];
    if (match == -1)
        match = cell;
    else if (cell != match)
        return;
    cell = colour;
    recolour(field, colour, match, row - 1, column);
    recolour(field, colour, match, row + 1, column);
    recolour(field, colour, match, row, column - 1);
    recolour(field, colour, match, row, column + 1);
}

int regionSize(const Field &field, VisitedMask &visited, int row, int column, int match) {
    if (outside(field, row, column))
        return 0;
    const int colour = field[row][column];
    // The colour test comes first: a cell of another colour stays unmarked,
    // so that a later count can still take it for its own region.
    if (match != -1 && colour != match)
        return 0;
    if (visited[row][column])
        return 0;
    visited[row][column] = true;
    return 1 + regionSize(field, visited, row - 1, column, colour) +
           regionSize(field, visited, row + 1, column, colour) +
           regionSize(field, visited, row, column - 1, colour) +
           regionSize(field, visited, row, column + 1, colour);
}

ScorePair territories(const Field &field) {
    const int rows = static_cast<int>(field.size());
    const int columns = static_cast<int>(field[0].size());
    VisitedMask visited(rows, std::vector<bool>(columns, false));
    const int first = regionSize(field, visited, 0, 0, -1);
    const int second = regionSize(field, visited, rows - 1, columns - 1, -1);
    return {first, second};
}

void rotateField(Field &field) {
    const int rows = static_cast<int>(field.size());
    const int columns = static_cast<int>(field[0].size());
    Field turned(rows, std::vector<int>(columns, 0));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            turned[r][c] = field[rows - 1 - r][columns - 1 - c];
    field = std::move(turned);
}

}  // namespace tincta
