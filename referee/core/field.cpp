#include "field.h"

#include "bordered_board.h"

#include <algorithm>

namespace tincta {

namespace {

bool outside(const Field &field, int row, int column) {
    return row < 0 || column < 0 || row >= static_cast<int>(field.size()) ||
           column >= static_cast<int>(field[0].size());
}

struct Cell {
    int row;
    int column;
};

// The cells that a walk has entered but whose neighbours it has not looked
// at yet. One per thread: the arena plays games on several threads at once.
// A cell is entered at most once, so a stack with room for every cell never
// grows during a walk, and a warm one allocates nothing.
Cell *stackFor(const Field &field) {
    thread_local std::vector<Cell> stack;
    const std::size_t cells = field.size() * field[0].size();
    if (stack.size() < cells)
        stack.resize(cells);
    return stack.data();
}

// Walks the 4-connected region of (row, column) without recursion, from a
// start cell that the caller has already taken. `enter` decides whether the
// walk may step onto a cell and takes it if so; a cell it has taken must be
// refused ever after, or the walk would not end. The set of cells taken does
// not depend on the order of the walk, so the result is that of the
// depth-first walk in the order above, below, left, right.
template <typename Enter> void walk(const Field &field, int row, int column, Enter &&enter) {
    const int rows = static_cast<int>(field.size());
    const int columns = static_cast<int>(field[0].size());
    Cell *const stack = stackFor(field);
    int top = 0;
    stack[top++] = {row, column};
    while (top > 0) {
        const Cell cell = stack[--top];
        auto step = [&](int r, int c) {
            if (enter(r, c))
                stack[top++] = {r, c};
        };
        if (cell.row > 0)
            step(cell.row - 1, cell.column);
        if (cell.row < rows - 1)
            step(cell.row + 1, cell.column);
        if (cell.column > 0)
            step(cell.row, cell.column - 1);
        if (cell.column < columns - 1)
            step(cell.row, cell.column + 1);
    }
}

}  // namespace

Field emptyField() {
    return Field(kRows, std::vector<int>(kColumns, 0));
}

void recolour(Field &field, int colour, int match, int row, int column) {
    if (outside(field, row, column))
        return;
    int &start = field[row][column];
    if (match == -1)
        match = start;
    else if (start != match)
        return;
    // A cell that has taken the new colour no longer matches; that is what
    // ends the walk. With the colour it already has, nothing would change.
    if (colour == match)
        return;
    start = colour;
    walk(field, row, column, [&](int r, int c) {
        int &cell = field[r][c];
        if (cell != match)
            return false;
        cell = colour;
        return true;
    });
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
    int size = 1;
    walk(field, row, column, [&](int r, int c) {
        if (field[r][c] != colour || visited[r][c])
            return false;
        visited[r][c] = true;
        ++size;
        return true;
    });
    return size;
}

ScorePair territories(const Field &field) {
    // One board per thread, reloaded by every call: its marks are the mask
    // that the two counts share.
    thread_local BorderedBoard board;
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
