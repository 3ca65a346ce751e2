#pragma once

#include "tincta_logic.h"

namespace arena {

// Stands in for a player at the manager and times each of its moves by the
// wall clock. The manager takes a team out by clearing `active` on the
// player it holds, so this object's flag is the one that counts; the flag
// of the player inside is never looked at.
class TimedLogic : public tincta::ITinctaLogic {
public:
    explicit TimedLogic(tincta::ITinctaLogic &player) : player(player) {}

    int chooseColour(const tincta::Field &field) override;

    // The wall time of the latest move in ms, to the microsecond.
    double lastMoveMs() const { return lastMs; }

private:
    tincta::ITinctaLogic &player;
    double lastMs = 0.0;
};

}  // namespace arena
