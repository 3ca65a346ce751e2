#pragma once

#include "referee/core/field.h"

#include <QString>

namespace tincta {
struct TurnReport;
}  // namespace tincta

// What the window's status bar says after a turn: who played which colour
// or passed, why any team went out, and once the game is over, how it
// ended, the facts joined by "; ". For example "turn 12: team 1 played
// colour 4", "turn 7: team 0 is out: it named colour 9, outside 1..6" or
// "turn 130: team 1 passes; game over: team 0 wins 965 : 877".
//
// `field` is the field as the turn left it, unturned.
QString turnMessage(const tincta::TurnReport &turn, const tincta::Field &field, bool finished);
