#pragma once

#include <string>

namespace arena_test {

// A map of diagonal stripes from each corner, of colours 1 to 3 from the
// top-left one and 4 to 6 from the bottom-right one: each move gains one
// diagonal with one colour alone, so the greedy colour is the one a search
// takes too, and a move that takes none loses a diagonal to the other side.
std::string stripesMap();

// A Python player, run as "python3 FILE BAD": greedy, but at its own move
// number BAD (from 0) the colour that gains least, the lowest of those, a
// deliberate mistake. Each move it notes "move N: colour C gains G <b>&"
// on its standard error, marks cell (2, 5) of the field it was given, and
// writes a mark off the field.
extern const char *const kBlunderBot;

}  // namespace arena_test
