/*
 * Copies a field, and optionally its marks, into the flat framed arrays, rebuilding them only when
 * the field's shape changes.
 */
#include "referee/core/bordered_board.h"

#include <algorithm>

namespace tincta {

void BorderedBoard::load(const Field &field) {
    const int fieldRows = static_cast<int>(field.size());
    // The width comes from the first row, so the field must not be empty.
    const int columns = static_cast<int>(field[0].size());
    if (fieldRows != rows || columns + 2 != stride) {
        rows = fieldRows;
        stride = columns + 2;
        const std::size_t size = static_cast<std::size_t>((rows + 2) * stride);
        colours.assign(size, 0);
        // Marks the frame too; the row loop below clears only field cells, so the frame stays
        // marked across loads.
        marks.assign(size, 1);
        // A fill pushes each cell at most once, so it never outgrows this.
        reached.reserve(static_cast<std::size_t>(rows * columns));
    }
    for (int row = 0; row < rows; ++row) {
        const int first = at(row, 0);
        std::copy(field[row].begin(), field[row].end(), colours.begin() + first);
        std::fill(marks.begin() + first, marks.begin() + first + columns, 0);
    }
}

void BorderedBoard::load(const Field &field, const VisitedMask &marked) {
    load(field);
    for (int row = 0; row < rows; ++row) {
        const int first = at(row, 0);
        for (int column = 0; column < stride - 2; ++column)
            marks[first + column] = marked[row][column];
    }
}

}  // namespace tincta
