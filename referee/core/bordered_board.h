#pragma once

#include "referee/core/field.h"

#include <vector>

namespace tincta {

// A flat copy of a field with a frame of one cell around it, for walks that
// visit every cell of a region. The frame's cells are marked for good, so a
// walk never needs to test whether a neighbour lies inside the field, and a
// neighbour is one index step away: ±1 across, ±stride up and down. The
// storage stays allocated from one load to the next, so a warm board
// allocates nothing.
class BorderedBoard {
public:
    // Copies the colours of `field` in and clears the marks of every cell.
    void load(const Field &field);
    // The same, and marks the cells that `marked` holds.
    void load(const Field &field, const VisitedMask &marked);

    // The index of cell (row, column) of the loaded field, and back.
    int at(int row, int column) const { return (row + 1) * stride + column + 1; }
    int rowOf(int cell) const { return cell / stride - 1; }
    int columnOf(int cell) const { return cell % stride - 1; }
    int colour(int cell) const { return colours[cell]; }
    bool marked(int cell) const { return marks[cell] != 0; }

    // Marks and counts the cells of the one-colour region of `cell` that can
    // be reached through unmarked cells; `cell` itself must be unmarked.
    // Every unmarked neighbour of another colour is handed to `touch`, once
    // for each region cell it borders, and left unmarked, so that a later
    // fill can still count it for its own region.
    template <typename Touch> int fill(int cell, Touch &&touch);
    int fill(int cell) {
        return fill(cell, [](int) {});
    }
    // The cells that the last fill marked, its start first.
    const std::vector<int> &filled() const { return reached; }

private:
    int stride = 0;
    int rows = 0;
    std::vector<int> colours;
    std::vector<unsigned char> marks;
    // The region's cells in the order the walk reached them; the walk reads
    // it from the front as it grows, so it needs no stack of its own.
    std::vector<int> reached;
};

template <typename Touch> int BorderedBoard::fill(int cell, Touch &&touch) {
    const int region = colours[cell];
    reached.clear();
    reached.push_back(cell);
    marks[cell] = 1;
    const int steps[4] = {-stride, stride, -1, 1};
    for (std::size_t next = 0; next < reached.size(); ++next) {
        const int from = reached[next];
        for (int step : steps) {
            const int to = from + step;
            if (marks[to])
                continue;
            if (colours[to] == region) {
                marks[to] = 1;
                reached.push_back(to);
            } else {
                touch(to);
            }
        }
    }
    return static_cast<int>(reached.size());
}

}  // namespace tincta
