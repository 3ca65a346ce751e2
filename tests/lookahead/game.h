// The lookahead player driven in-process, and whole games of it against a
// simple greedy player, to give the tests and the benchmark positions of the
// kind that real games produce.
#pragma once

#include <vector>

#include "tests/lookahead/field_grid.h"

namespace lookahead_test {

// Loads `grid` into the player's board as its reading would, and searches.
void loadBoard(const Grid &grid);
int lookaheadAnswer(const Grid &grid);

// The allowed colour that gains the most cells at once; the smallest of
// equals.
int greedyAnswer(const Grid &grid);

// The fields the lookahead player faces, turn by turn, when it plays first
// against the greedy player on randomField(seed, 6), until the two regions
// cover the field or the scores stand still for eight turns.
std::vector<Grid> lookaheadTurns(unsigned seed);

}  // namespace lookahead_test
