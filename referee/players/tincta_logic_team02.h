#pragma once

#include "referee/core/bordered_board.h"
#include "referee/core/tincta_logic.h"

#include <vector>

namespace tincta {

// The built-in greedy player: takes the allowed colour that adds the most
// cells to its region this turn, the lowest such colour on a tie.
class TinctaLogicTeam02 : public ITinctaLogic {
public:
    int chooseColour(const Field &field) override;
    ~TinctaLogicTeam02() override;

private:
    // Work storage that stays allocated between calls; every call reloads
    // it. The board's marks are the cells that some fill of this call has
    // counted, the own region first.
    BorderedBoard board;
    // Cells outside the own region that touch it, once for each own cell
    // they touch.
    std::vector<int> frontier;
    int colourCount = kColours;
};

}  // namespace tincta
