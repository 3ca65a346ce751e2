#pragma once

#include "referee/core/field.h"
#include "referee/core/move_record.h"

namespace tincta {

// A player of one team. The manager asks it for a colour once in each of its
// team's turns while `active` holds, and clears `active` to take the team out
// of the game; nothing sets it back.
class ITinctaLogic {
public:
    bool active = true;

    // The field as the moving team sees it: its own corner is always the
    // top-left cell, the opponent's the bottom-right one.
    virtual int chooseColour(const Field &field) = 0;
    // What the latest chooseColour knew beyond its colour: why a program
    // gave none, how long it ran, how it ended. A player that runs no
    // program has nothing to add; the manager fills in the colour.
    virtual MoveRecord lastMove() const { return MoveRecord(); }
    virtual ~ITinctaLogic() {}
};

}  // namespace tincta
