#pragma once

#include "referee/core/field.h"

#include <string>
#include <vector>

// The field rules in their plain recursive form, one level of recursion per
// cell, exactly as the rules are defined: the oracle that the referee's own
// walks must agree with, cell for cell and count for count.
namespace reference {

using tincta::Field;
using tincta::ScorePair;
using tincta::VisitedMask;

void recolour(Field &field, int colour, int match, int row, int column);
int regionSize(const Field &field, VisitedMask &visited, int row, int column, int match);
ScorePair territories(const Field &field);
void rotateField(Field &field);

// A field of the game's size with a name that says what kind it is.
struct FieldCase {
    std::string name;
    Field field;
};

// Fields of every kind that the walks must handle: random ones with two to
// six colours, one colour, stripes across and down, a chessboard, a snake
// that joins both corners into one region, corners of one colour in
// separate regions, and regions that meet the top-left one only at a
// corner. `seeds` random fields are drawn for each number of colours.
std::vector<FieldCase> fieldCases(int seeds);

}  // namespace reference
