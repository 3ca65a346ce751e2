#pragma once

#include "referee/core/field.h"

#include <array>

namespace arena {

// The fields of the entry check, each built to catch one trap of the
// contract, all in the program's own view: its corner at the top-left, the
// opponent's at the bottom-right. The tests play small broken programs on
// them, one for each trap, and each fails its own check alone.

// What taking each colour adds to the region at the top-left, by colour
// (index 0 unused): the sizes of the regions of that colour that touch it.
// The two corners' colours are counted too; the rules forbid both.
std::array<int, tincta::kColours + 1> colourGains(const tincta::Field &field);

// The colour that the built-in greedy player takes on `field`: the allowed
// colour that adds the most, the lowest on a tie.
int greedyColour(const tincta::Field &field);

// The referee's own first field (its generator seeded with 1), as team 0
// is given it: every colour in many regions, the heaviest for a search.
tincta::Field drawnField();

// A position as team 1 is given it, in two colourings (`variant` 0 and 1):
// one colour takes the top-left region beyond half of the field and wins at
// once; the colour that the bottom-right region gains most by touches the
// top-left region nowhere, gains it nothing and loses the game, since the
// opponent then takes the winning region.
tincta::Field teamOneField(int variant);

// The opponent's corner colour gains most: a large region of it touches
// the top-left region (`variant` 0), or the bottom-right region itself
// does (1).
tincta::Field opponentCornerField(int variant);

// The top-left region's own colour is that of the largest region of the
// field, beyond a ring of two colours around it: a program that goes for
// the biggest prize, or that counts cells by colour, names it.
tincta::Field ownCornerField();

// Three colours: the two corners' and one more, the only legal colour on
// the field and the only one that gains.
tincta::Field oneLegalColourField();

// The two regions cover the field (`variant` 0), or all but three cells
// enclosed in the opponent's region (1): no legal colour gains anything.
tincta::Field coveredField(int variant);

// The first of two turns played in one folder, and the second: the
// position after the program named `colour` on `first` and the built-in
// greedy player replied, in the program's view again.
tincta::Field leftoversField();
tincta::Field nextField(const tincta::Field &first, int colour);

}  // namespace arena
