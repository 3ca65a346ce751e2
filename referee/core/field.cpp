#include "referee/core/field.h"

#include "referee/core/bordered_board.h"

#include <algorithm>

namespace tincta {

namespace {

bool outside(const Field &field, int row, int column) {
    return row < 0 || column < 0 || row >= static_cast<int>(field.size()) ||
           column >= static_cast<int>(field[0].size());
}

// One board per thread, reloaded by every call: the arena plays games on
// several threads at once, and a warm board allocates nothing.
BorderedBoard &boardFor() {
    thread_local BorderedBoard board;
    return board;
}

}  // namespace

Field emptyField() {
    return Field(kRows, std::vector<int>(kColumns, 0));
}

void recolour(Field &field, int colour, int match, int row, int column) {
    if (outside(field, row, column))
        return;
    const int start = field[row][column];
    if (match == -1)
        match = start;
    else if (start != match)
        return;
    // With the colour it already has, nothing would change.
    if (colour == match)
        return;
    BorderedBoard &board = boardFor();
    board.load(field);
    board.fill(board.at(row, column));
    for (int cell : board.filled())
        field[board.rowOf(cell)][board.columnOf(cell)] = colour;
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
    BorderedBoard &board = boardFor();
    board.load(field, visited);
    const int size = board.fill(board.at(row, column));
    for (int cell : board.filled())
        visited[board.rowOf(cell)][board.columnOf(cell)] = true;
    return size;
}

ScorePair territories(const Field &field) {
    // The board's marks are the mask that the two counts share.
    BorderedBoard &board = boardFor();
    board.load(field);
    const int first = board.fill(board.at(0, 0));
    // A marked corner lies in team 0's region, which team 0 has counted in
    // full; any other corner's region is still wholly unmarked.
    const int corner =
        board.at(static_cast<int>(field.size()) - 1, static_cast<int>(field[0].size()) - 1);
    const int second = board.marked(corner) ? 0 : board.fill(corner);
    return {first, second};
}

void rotateField(Field &field) {
    // Turning by half a circle reverses the order of the rows and the order
    // of the cells within each row; done in place, it needs no second grid.
    std::reverse(field.begin(), field.end());
    for (auto &row : field)
        std::reverse(row.begin(), row.end());
}

}  // namespace tincta
