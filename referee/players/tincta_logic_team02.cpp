#include "tincta_logic_team02.h"

#include <vector>

namespace tincta {

TinctaLogicTeam02::~TinctaLogicTeam02() = default;

int TinctaLogicTeam02::markRegion(int row, int column, int colour, bool markOwn) {
    if (row < 0 || column < 0)
        return 0;
    if (row >= static_cast<int>(counted.size()) || column >= static_cast<int>(counted[0].size()))
        return 0;
    const int cellColour = fieldCopy[row][column];
    // The colour test comes before the mark test: a cell of another colour
    // stays unmarked, so a later flood can still count it for its own region.
    if (colour != -1 && cellColour != colour)
        return 0;
    if (counted[row][column])
        return 0;
    counted[row][column] = true;
    if (markOwn)
        ownRegion[row][column] = true;
    return 1 + markRegion(row - 1, column, cellColour, markOwn) +
           markRegion(row + 1, column, cellColour, markOwn) +
           markRegion(row, column - 1, cellColour, markOwn) +
           markRegion(row, column + 1, cellColour, markOwn);
}

bool TinctaLogicTeam02::isFrontier(int row, int column) const {
    if (ownRegion[row][column])
        return false;
    const int rows = static_cast<int>(ownRegion.size());
    const int columns = static_cast<int>(ownRegion[0].size());
    return (row > 0 && ownRegion[row - 1][column]) ||
           (row < rows - 1 && ownRegion[row + 1][column]) ||
           (column > 0 && ownRegion[row][column - 1]) ||
           (column < columns - 1 && ownRegion[row][column + 1]);
}

int TinctaLogicTeam02::chooseColour(const Field &field) {
    const int rows = static_cast<int>(field.size());
    const int columns = static_cast<int>(field[0].size());
    counted.assign(rows, std::vector<bool>(columns, false));
    ownRegion.assign(rows, std::vector<bool>(columns, false));
    fieldCopy = field;

    markRegion(0, 0, -1, true);

    // A neighbouring region is counted in full at the first of its cells that
    // touches the own region; its other border cells then add nothing.
    std::vector<int> gains(colourCount, 0);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            if (isFrontier(row, column))
                gains[field[row][column] - 1] += markRegion(row, column, -1, false);

    const int own = field[0][0];
    const int opponent = field[rows - 1][columns - 1];
    int choice = 0;
    for (int colour = 1; colour <= colourCount; ++colour) {
        if (colour == own || colour == opponent)
            continue;
        // Only a strictly greater gain replaces the choice: ties go to the
        // lowest colour, and the first allowed colour is taken even at 0.
        if (choice == 0 || gains[colour - 1] > gains[choice - 1])
            choice = colour;
    }
    return choice;
}

}  // namespace tincta
