/*
 * Checks the greedy player's colour against an oracle that tries each allowed colour on a copy of
 * the field. Hand-made fields pin exact answers, while seeded and random fields compare the player
 * with the oracle or a plain recursive player. A whole game does the same turn by turn through a
 * wrapper around the player. Throughout, the top left cell gives the mover's own colour and the
 * bottom right cell the opponent's.
 */
#include "referee/core/null_gui.h"
#include "referee/players/tincta_logic_team02.h"

#include "tests/players/reference_greedy.h"
#include "tests/support/field_fixtures.h"

#include "referee/core/tincta_gui.h"
#include "referee/core/tincta_manager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <random>
#include <sstream>

namespace tincta {
namespace {

// The colour that adds most cells to the own region, the lowest on a tie,
// found by trying every allowed colour with the field rules.
int mostCells(const Field &field) {
    const int own = field[0][0];
    const int opponent = field.back().back();
    int best = 0;
    int bestSize = -1;
    for (int colour = 1; colour <= kColours; ++colour) {
        if (colour == own || colour == opponent)
            continue;
        // recolour changes the field it is given, so each colour needs its own copy; otherwise one
        // trial would enlarge the region for the next.
        Field trial = field;
        recolour(trial, colour, -1, 0, 0);
        VisitedMask mask(trial.size(), std::vector<bool>(trial[0].size(), false));
        // The size includes the cells already owned, which add the same amount for each colour, so
        // the largest region is also the largest gain. In 3321/3421/5446 the own region has 3
        // cells; colour 4 makes it 6, colour 2 only 5.
        const int size = regionSize(trial, mask, 0, 0, -1);
        // Colours are tried in ascending order, so the strict comparison keeps the lowest on a
        // tie. Starting from -1 lets the first allowed colour win even when nothing gains.
        if (size > bestSize) {
            best = colour;
            bestSize = size;
        }
    }
    return best;
}

TEST(TinctaLogicTeam02, TakesTheColourThatGainsMostCellsAtOnce) {
    struct Case {
        const char *what;
        Field field;
        int colour;
    };
    // In 11111/22223/33333/44445, for example, colour 2 gains 4 cells, but colour 3 gains 6: the
    // one at the end of the second row and the five below.
    const Case cases[] = {
        // Gains 1: 0, 2: 2, 4: 3, 5: 1; 3 is the own colour, 6 the opponent's.
        {"the worked example", fieldFromRows({"3321", "3421", "5446"}), 4},
        {"a tie goes to the lower colour, though the higher one is met first",
         fieldFromRows({"15", "26"}), 2},
        {"no gain anywhere: the lowest allowed colour", fieldFromRows({"34", "44"}), 1},
        {"the opponent's colour is never taken, however much it gains",
         fieldFromRows({"1333", "3333", "4333"}), 2},
        {"the sixth colour can win", fieldFromRows({"16", "22"}), 6},
        {"both corners alike leave five colours", fieldFromRows({"2111", "1111", "1112"}), 1},
        {"a region along many cells counts once",
         fieldFromRows({"11111", "22223", "33333", "44445"}), 3},
        {"separate regions of one colour add up", fieldFromRows({"1445", "1333", "1446"}), 4},
        {"touching at a corner adds nothing", fieldFromRows({"14333", "43333", "33336"}), 4},
        {"a single row", fieldFromRows({"15311"}), 5},
        {"a single column", fieldFromRows({"1", "6", "2", "3"}), 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TinctaLogicTeam02 player;
        EXPECT_TRUE(player.active);
        EXPECT_EQ(player.chooseColour(c.field), c.colour);
        // Running the oracle on the same case tells a wrong table entry from a wrong player.
        EXPECT_EQ(mostCells(c.field), c.colour) << "the case itself is worked out wrong";
    }
}

TEST(TinctaLogicTeam02, AgreesWithTryingEveryColourOnFullFields) {
    TinctaLogicTeam02 player;
    for (int colours : {3, 6}) {
        for (unsigned seed = 1; seed <= 60; ++seed) {
            // The two colour counts never share a seed: seed 1 gives 16 for three colours and 19
            // for six.
            const Field field = seededField(seed * 13 + colours, colours);
            ASSERT_EQ(player.chooseColour(field), mostCells(field))
                << "colours " << colours << " seed " << seed;
        }
    }
}

TEST(TinctaLogicTeam02, KeepsNothingFromOneCallToTheNext) {
    // Small fields stand between full ones, and the first field returns at the end, so leftovers
    // from another size or an earlier call would show.
    const Field fields[] = {
        seededField(4, 6),
        fieldFromRows({"3321", "3421", "5446"}),
        fieldFromRows({"15", "26"}),
        seededField(9, 3),
        fieldFromRows({"11111", "22223", "33333", "44445"}),
        seededField(4, 6),
    };
    TinctaLogicTeam02 reused;
    for (const Field &field : fields) {
        TinctaLogicTeam02 fresh;
        const int expected = fresh.chooseColour(field);
        EXPECT_EQ(reused.chooseColour(field), expected);
        EXPECT_EQ(reused.chooseColour(field), expected) << "the same field twice";
    }
}

// Checks every answer of the player it wraps against the oracle.
class CheckedPlayer : public ITinctaLogic {
public:
    // Disagreements are counted and the greedy colour is still returned, so the game runs on. The
    // oracle needs the field as the moving team sees it, with its own corner at the top left.
    int chooseColour(const Field &field) override {
        const int colour = greedy.chooseColour(field);
        if (colour != mostCells(field))
            ++disagreements;
        ++turns;
        return colour;
    }
    TinctaLogicTeam02 greedy;
    int disagreements = 0;
    int turns = 0;
};

TEST(TinctaLogicTeam02, PlaysAWholeGameOnTheDefaultField) {
    std::ostringstream out;
    std::ostringstream err;
    TinctaManager manager(out, err);
    NullGui gui;
    CheckedPlayer zero;
    CheckedPlayer one;
    // The manager is handed plain addresses, so the display and both players must live until the
    // last turn is played.
    manager.setGui(&gui);
    manager.setLogic(0, &zero);
    manager.setLogic(1, &one);
    // Seeding before the map is loaded makes any colours drawn from std::rand repeat on each run.
    std::srand(1);
    manager.loadMap("");

    int turn = 0;
    // The cap turns a game that never ends into a failed assertion instead of a hang.
    while (!manager.finished && turn < 5000)
        manager.playTurn(turn++);
    ASSERT_TRUE(manager.finished);
    EXPECT_EQ(zero.disagreements + one.disagreements, 0);
    // Without a minimum of turns, zero disagreements could simply mean that the players were
    // hardly asked.
    EXPECT_GT(zero.turns, 10);
    EXPECT_GT(one.turns, 10);
    // Greedy players never break a rule; the game ends with the field covered.
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(manager.history.back().first + manager.history.back().second, kCells);
}

// Fields of many shapes, down to a single cell, where the player must take
// its bounds from the field it is given.
TEST(TinctaLogicTeam02, AgreesWithThePlainRecursivePlayerOnFieldsOfAnyShape) {
    std::mt19937 random(7);
    // In the 1 x 1 shape both corners are the same cell, and single rows and columns leave
    // neighbours in one direction only.
    const std::pair<int, int> shapes[] = {{1, 1}, {1, 6}, {6, 1}, {2, 2}, {3, 4}, {9, 7}, {41, 45}};
    TinctaLogicTeam02 player;
    reference::GreedyPlayer plain;
    for (const auto &[rows, columns] : shapes) {
        for (int colours = 2; colours <= kColours; ++colours) {
            for (int trial = 0; trial < 20; ++trial) {
                Field field(rows, std::vector<int>(columns));
                for (auto &row : field)
                    for (int &cell : row)
                        cell = std::uniform_int_distribution<int>(1, colours)(random);
                ASSERT_EQ(player.chooseColour(field), plain.chooseColour(field))
                    << rows << " x " << columns << ", colours " << colours << ", trial " << trial;
            }
        }
    }
}

}  // namespace
}  // namespace tincta
