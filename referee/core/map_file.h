#pragma once

#include "referee/core/field.h"

#include <iosfwd>
#include <string>

namespace tincta {

// Reads a map: overwrites the cells of `field` in row order with the colour
// digits of `map`, where only the bytes "1" to "6" count and every other
// byte separates them. Cells after the end of a short map keep what they
// held. Each digit read is echoed to `echo`, a row to a line.
void readMap(std::istream &map, Field &field, std::ostream &echo);

// The field that the referee starts with when given the map file at `path`:
// a random field, with the file's colours read over it. When `path` does not
// open, the random field stays, and nothing is echoed; otherwise
// "loading map...\n" and the digits go to `echo`.
Field mapField(const std::string &path, std::ostream &echo);

// A field of random colours 1..6 from the standard generator `rand`, which
// nothing in the referee seeds: every run draws the same sequence.
Field randomField();

}  // namespace tincta
