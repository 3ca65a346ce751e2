#pragma once

#include "referee/core/field.h"
#include "referee/core/tincta_logic.h"

// The built-in greedy player in its plain form, as the player is defined:
// recursive floods over nested masks, and a scan of every cell in row order
// for the cells that border the own region. The oracle for the player's own
// walks.
namespace reference {

using tincta::Field;
using tincta::VisitedMask;

class GreedyPlayer : public tincta::ITinctaLogic {
public:
    int chooseColour(const Field &field) override;

private:
    int markRegion(int row, int column, int colour, bool markOwn);
    bool isFrontier(int row, int column) const;

    Field fieldCopy;
    VisitedMask counted;
    VisitedMask ownRegion;
    int colourCount = tincta::kColours;
};

}  // namespace reference
