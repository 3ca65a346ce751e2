#pragma once

#include "referee/core/tincta_logic.h"

namespace arena {

// Stands in for a player at the manager and times each of its moves by the
// wall clock. The manager takes a team out by clearing `active` on the
// player it holds, so this object's flag is the one that counts; the flag
// of the player inside is never looked at.
class TimedLogic : public tincta::ITinctaLogic {
public:
    explicit TimedLogic(tincta::ITinctaLogic &player) : player(player) {}

    int chooseColour(const tincta::Field &field) override;

    // The player's own record of its move, with the move's wall time in ms
    // to the microsecond. A program's move is timed by its launcher, from
    // the program's start to its end: the arena's work around it, such as
    // starting a sandbox, is not the program's. Without the launcher's
    // word, the time of the whole call stands in.
    tincta::MoveRecord lastMove() const override;

private:
    tincta::ITinctaLogic &player;
    double lastMs = 0.0;
};

}  // namespace arena
