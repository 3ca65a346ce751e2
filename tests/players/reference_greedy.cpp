/*
 * Picks the colour that would add the most cells to the region at the top-left corner.
 * chooseColour first floods the own region into both masks, then scans the field and floods each
 * region that borders it, adding the size to that region's colour. The flood for the own region
 * must come first, since isFrontier reads the mask it fills.
 */
#include "tests/players/reference_greedy.h"

#include <vector>

namespace reference {

// A `colour` of -1 accepts whatever the starting cell holds; the recursive calls then pass that
// cell's colour, so the flood stays within one region.
int GreedyPlayer::markRegion(int row, int column, int colour, bool markOwn) {
    if (row < 0 || column < 0)
        return 0;
    if (row >= static_cast<int>(counted.size()) || column >= static_cast<int>(counted[0].size()))
        return 0;
    if (colour != -1 && fieldCopy[row][column] != colour)
        return 0;
    // Because `counted` is kept across the whole scan, a region that touches the own one at
    // several cells adds its size once and 0 after that.
    if (counted[row][column])
        return 0;
    counted[row][column] = true;
    if (markOwn)
        ownRegion[row][column] = true;
    const int cellColour = fieldCopy[row][column];
    return 1 + markRegion(row - 1, column, cellColour, markOwn) +
           markRegion(row + 1, column, cellColour, markOwn) +
           markRegion(row, column - 1, cellColour, markOwn) +
           markRegion(row, column + 1, cellColour, markOwn);
}

bool GreedyPlayer::isFrontier(int row, int column) const {
    if (ownRegion[row][column])
        return false;
    const int rows = static_cast<int>(ownRegion.size());
    const int columns = static_cast<int>(ownRegion[0].size());
    if (row > 0 && ownRegion[row - 1][column])
        return true;
    if (row < rows - 1 && ownRegion[row + 1][column])
        return true;
    if (column > 0 && ownRegion[row][column - 1])
        return true;
    if (column < columns - 1 && ownRegion[row][column + 1])
        return true;
    return false;
}

int GreedyPlayer::chooseColour(const Field &field) {
    const int rows = static_cast<int>(field.size());
    const int columns = static_cast<int>(field[0].size());
    counted.clear();
    ownRegion.clear();
    counted.assign(rows, std::vector<bool>(columns, false));
    ownRegion.assign(rows, std::vector<bool>(columns, false));
    fieldCopy = field;

    markRegion(0, 0, -1, true);

    // Colour k is tallied at index k - 1, so the cells must hold colours from 1 to colourCount.
    std::vector<int> gains(colourCount, 0);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            if (isFrontier(row, column))
                gains[field[row][column] - 1] += markRegion(row, column, -1, false);

    int choice = 0;
    for (int k = 1; k <= colourCount; ++k) {
        // The first allowed colour is taken even if it gains nothing, and later ones must be
        // strictly better, so ties go to the lower colour. With gains of 5 for both 2 and 3 and
        // corners 1 and 4, colour 2 is taken first and 3 does not replace it.
        const bool better = choice == 0 || gains[k - 1] > gains[choice - 1];
        if (better && k != field[0][0] && k != field[rows - 1][columns - 1])
            choice = k;
    }
    return choice;
}

}  // namespace reference
