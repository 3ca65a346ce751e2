#include "referee/players/tincta_logic_team02.h"

#include <vector>

namespace tincta {

TinctaLogicTeam02::~TinctaLogicTeam02() = default;

int TinctaLogicTeam02::chooseColour(const Field &field) {
    const int rows = static_cast<int>(field.size());
    const int columns = static_cast<int>(field[0].size());
    board.load(field);
    frontier.clear();
    board.fill(board.at(0, 0), [this](int cell) { frontier.push_back(cell); });

    // A neighbouring region is counted in full at the first of its cells that
    // touches the own region; its other border cells are marked by then and
    // add nothing. So each colour's gain is the total size of the regions of
    // that colour that touch the own region: what taking it would add.
    std::vector<int> gains(colourCount, 0);
    for (int cell : frontier)
        if (!board.marked(cell))
            gains[board.colour(cell) - 1] += board.fill(cell);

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
