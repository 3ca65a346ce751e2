// The referee's own rules on a `Field`, as the yardstick for the deep
// player: a move there, its scores and a plain full-width search over copied
// fields that shares nothing with the region graph.
#pragma once

#include <random>
#include <utility>
#include <vector>

#include "deep/region_graph.h"
#include "referee/core/field.h"
#include "referee/core/tincta_logic.h"

namespace deep_test {

using tincta::Field;

void toCells(const Field &field, deep::Cells &cells);

// Side 0 owns the top-left region, side 1 the bottom-right one.
int cornerColour(const Field &field, int side);
void playOnField(Field &field, int side, int colour);
// Both scores, side 0 first, as the referee counts them.
tincta::ScorePair scoresOf(const Field &field);

// The cells of `side`'s territory, one flag a cell in row order.
std::vector<bool> territoryCells(const Field &field, int side);

// The evaluation of the deep player, computed from the field alone.
int referenceEvaluate(const Field &field, int mover);

// The cells outside both territories that `mover` and the other side would
// reach first, spreading a region a turn, as a breadth-first search over the
// cells computes them: the mover's first.
std::pair<int, int> referenceClaims(const Field &field, int mover);

// Plain negamax over copied fields, every legal colour, no pruning, the same
// end rules as the player: `stall` turns in a row that gained nothing.
int referenceValue(const Field &field, int mover, int depth, int stall = 0);

// A game played from `field` for `turns` turns by both sides with random
// legal colours drawn from `random`.
Field playedField(Field field, int turns, std::mt19937 &random);

// A whole game from `field` through the referee's own manager, with no
// display and no trace, `first` as team 0; `turn` follows the turn being
// played. Returns team 0's score minus team 1's at the end.
int playGame(const Field &field, tincta::ITinctaLogic &first, tincta::ITinctaLogic &second,
             int &turn);

}  // namespace deep_test
