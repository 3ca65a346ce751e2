#pragma once

#include "tincta_logic.h"

namespace tincta {

// The built-in greedy player: takes the allowed colour that adds the most
// cells to its region this turn, the lowest such colour on a tie.
class TinctaLogicTeam02 : public ITinctaLogic {
public:
    int chooseColour(const Field &field) override;
    ~TinctaLogicTeam02() override;

private:
    int markRegion(int row, int column, int colour, bool markOwn);
    bool isFrontier(int row, int column) const;

    // Work storage that stays allocated between calls; every call rebuilds it.
    Field fieldCopy;
    VisitedMask counted;    // cells that some flood of this call has counted
    VisitedMask ownRegion;  // the cells of the player's own region
    int colourCount = kColours;
};

}  // namespace tincta
