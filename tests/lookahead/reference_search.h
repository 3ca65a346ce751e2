// A second, deliberately plain way of computing what the lookahead player
// should answer: every sequence of six moves is played on its own copy of
// the field, regions are found breadth first, and nothing is undone. It
// shares no code with the player, so the two agreeing means something.
#pragma once

#include <utility>
#include <vector>

#include "tests/lookahead/field_grid.h"

namespace lookahead_test {

// The field after the player at the top-left corner (mover 0) or at the
// bottom-right corner (mover 1) names `colour`: its region takes the colour.
// The region is the corner and the cells of its colour joined to it; a
// negative corner value never spreads.
Grid referenceMove(const Grid &grid, int mover, int colour);

// The top-left region's size and the bottom-right region's size, except that
// the latter is 1 when both corners lie in one region.
std::pair<int, int> referenceScores(const Grid &grid);

// The first four colours of 1..6 that neither corner holds.
std::vector<int> referenceCandidates(const Grid &grid);

// The best own-minus-opponent score over every way of playing plies
// `ply`..6 on `grid`, the top-left player moving at even plies and the other
// at odd ones (ply 0 is the first move).
int referenceBestFrom(const Grid &grid, int ply);

struct ReferenceResult {
    int move = 0;  // the answer: the smallest first move that reaches `diff`
    int diff = 0;  // the best own-minus-opponent score over all sequences
    // Each tried first move with the best difference reachable after it.
    std::vector<std::pair<int, int>> firstMoves;
};

ReferenceResult referenceSearch(const Grid &grid);

}  // namespace lookahead_test
