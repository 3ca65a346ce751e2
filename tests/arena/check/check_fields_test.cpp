// The entry check's fields hold the traps that their checks are named
// after: a field built wrong would let the program it is meant to catch
// pass without a word.

#include "arena/check/check_fields.h"

#include <gtest/gtest.h>

#include <set>

namespace arena {
namespace {

using tincta::Field;
using tincta::kColumns;
using tincta::kRows;

int own(const Field &field) {
    return field[0][0];
}

int opponent(const Field &field) {
    return field[kRows - 1][kColumns - 1];
}

bool legal(const Field &field, int colour) {
    return colour >= 1 && colour <= tincta::kColours && colour != own(field) &&
           colour != opponent(field);
}

// The legal colours that gain anything.
int gainingColours(const Field &field) {
    const auto gains = colourGains(field);
    int count = 0;
    for (int colour = 1; colour <= tincta::kColours; ++colour)
        count += legal(field, colour) && gains[static_cast<std::size_t>(colour)] > 0 ? 1 : 0;
    return count;
}

// The colour that gains most, corners included.
int richestColour(const Field &field) {
    const auto gains = colourGains(field);
    int best = 1;
    for (int colour = 2; colour <= tincta::kColours; ++colour)
        if (gains[static_cast<std::size_t>(colour)] > gains[static_cast<std::size_t>(best)])
            best = colour;
    return best;
}

int ownCells(const Field &field) {
    tincta::VisitedMask visited(kRows, std::vector<bool>(kColumns, false));
    return tincta::regionSize(field, visited, 0, 0, -1);
}

// The colour of the largest region but the two corners' regions.
int largestOtherColour(const Field &field) {
    // regionSize marks what it counts in the mask, so measuring both corner regions first keeps
    // them out of the scan, and each remaining region is measured once, at its first cell. A field
    // without other regions gives 0, which is no colour.
    tincta::VisitedMask visited(kRows, std::vector<bool>(kColumns, false));
    tincta::regionSize(field, visited, 0, 0, -1);
    tincta::regionSize(field, visited, kRows - 1, kColumns - 1, -1);
    int colour = 0;
    int largest = 0;
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column)
            if (!visited[row][column]) {
                const int size = tincta::regionSize(field, visited, row, column, -1);
                if (size > largest) {
                    largest = size;
                    colour = field[row][column];
                }
            }
    return colour;
}

// Works on a copy, as rotateField changes its argument in place. The helpers take the top-left
// region as the own one, so a turned field gives the opponent's view.
Field turned(Field field) {
    tincta::rotateField(field);
    return field;
}

TEST(CheckFields, ColourGainsCountEachTouchingRegionOnce) {
    // Own 1 at the top-left; a 2 to its right and another below, apart,
    // and a 4 that touches it only across a corner.
    Field field(kRows, std::vector<int>(kColumns, 3));
    field[0][0] = 1;
    field[0][1] = 2;
    field[1][0] = 2;
    field[1][1] = 4;
    const auto gains = colourGains(field);
    // The two single cells are separate regions of one colour, so their sizes add up: 1 + 1 = 2.
    EXPECT_EQ(gains[2], 2);
    EXPECT_EQ(gains[4], 0);
    EXPECT_EQ(gains[3], 0) << "the 3 beyond them does not touch the own region";
    EXPECT_EQ(gains[1], 0);
}

TEST(CheckFields, TeamOneFieldsHaveAWinningColourAndADifferentOneForTheOpponent) {
    for (int variant = 0; variant < 2; ++variant) {
        const Field field = teamOneField(variant);
        const auto gains = colourGains(field);
        const int winning = greedyColour(field);
        const int theirs = greedyColour(turned(field));
        // Doubling avoids a rounded half: of 41 x 45 = 1845 cells, 923 are enough, as 1846 > 1845,
        // while 922 give only 1844.
        EXPECT_GT(2 * (ownCells(field) + gains[static_cast<std::size_t>(winning)]), tincta::kCells)
            << variant << ": the winning colour takes the region beyond half the field";
        EXPECT_NE(theirs, winning) << variant;
        // The opponent's best colour gains nothing from this side, so a program that turns the
        // field back gives an answer that stands out.
        EXPECT_EQ(gains[static_cast<std::size_t>(theirs)], 0) << variant;
        // The opponent takes the winning region too, if it is left.
        EXPECT_GT(colourGains(turned(field))[static_cast<std::size_t>(winning)], 0) << variant;
        EXPECT_GE(gainingColours(field), 2) << variant;
    }
    EXPECT_NE(greedyColour(teamOneField(0)), greedyColour(teamOneField(1)));
}

TEST(CheckFields, EachFieldHoldsItsTrap) {
    for (int variant = 0; variant < 2; ++variant) {
        const Field field = opponentCornerField(variant);
        // The biggest gain lies on the forbidden corner colour, yet at least two legal colours
        // gain as well, so the right answer still takes a comparison.
        EXPECT_EQ(richestColour(field), opponent(field)) << variant;
        EXPECT_GE(gainingColours(field), 2) << variant;
    }
    const Field ownCorner = ownCornerField();
    EXPECT_GE(gainingColours(ownCorner), 2);
    // The largest region elsewhere has the own corner's colour, so size alone leads to a forbidden
    // answer. Its gain is 0, since a touching cell of that colour would already belong to the own
    // region.
    EXPECT_EQ(largestOtherColour(ownCorner), own(ownCorner));
    EXPECT_EQ(colourGains(ownCorner)[static_cast<std::size_t>(own(ownCorner))], 0);

    const Field oneLegal = oneLegalColourField();
    std::set<int> colours;
    for (const auto &row : oneLegal)
        colours.insert(row.begin(), row.end());
    EXPECT_EQ(colours.size(), 3U);
    // Colours missing from the field still count as legal, but they gain nothing, so the one
    // counted here is really on the field.
    EXPECT_EQ(gainingColours(oneLegal), 1);

    for (int variant = 0; variant < 2; ++variant) {
        const Field covered = coveredField(variant);
        EXPECT_EQ(gainingColours(covered), 0) << variant;
        // Something is still within reach, but only in the forbidden colour, so a legal answer has
        // to be one that gains nothing.
        EXPECT_NE(colourGains(covered)[static_cast<std::size_t>(opponent(covered))], 0) << variant;
    }
}

TEST(CheckFields, TheSecondTurnFollowsTheFirstAndTheOpponentsReply) {
    const Field first = leftoversField();
    const int named = greedyColour(first);
    // The next field still shows the mover at the top-left, so own() reads its new colour there
    // and opponent() reads the reply.
    const Field next = nextField(first, named);
    EXPECT_EQ(own(next), named) << "the named colour is the own corner's now";
    EXPECT_NE(opponent(next), opponent(first)) << "the opponent replied";
    EXPECT_TRUE(legal(first, named));
}

}  // namespace
}  // namespace arena
