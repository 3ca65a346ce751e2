/*
 * Checks the field rules: counting the regions of the two corners, recolouring a region and
 * turning the field by half a circle. Small fields drawn as rows of digits have results worked out
 * by hand, while seeded fields are compared with a breadth-first count here and with the reference
 * rules. Each test builds its own fields, so none depends on another having run. Within a test,
 * the mask of visited cells is what links successive counts: a region counted once yields nothing
 * the second time.
 */
#include "referee/core/field.h"
#include "tests/core/reference_rules.h"
#include "tests/support/field_fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <initializer_list>
#include <random>
#include <string>

namespace tincta {
namespace {

// Gives a field of the full game size, so tests can paint single cells by index up to kRows - 1
// and kColumns - 1.
Field filled(int colour) {
    return Field(kRows, std::vector<int>(kColumns, colour));
}

// An independent breadth-first count of a region, used as the oracle for the
// recursive rules.
int breadthFirstSize(const Field &field, std::vector<std::vector<bool>> &seen, int row,
                     int column) {
    // The caller keeps `seen` between calls, so when both corners lie in one region the second
    // call returns 0, just as the region is to be credited to team 0 alone.
    if (seen[row][column])
        return 0;
    const int colour = field[row][column];
    const int rowCount = static_cast<int>(field.size());
    const int columnCount = static_cast<int>(field[0].size());
    std::deque<std::pair<int, int>> open{{row, column}};
    // A cell is marked when it enters the queue, not when it leaves it. Otherwise two neighbours
    // could both queue it and it would be counted twice.
    seen[row][column] = true;
    int size = 0;
    while (!open.empty()) {
        const auto [r, c] = open.front();
        open.pop_front();
        ++size;
        const int steps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
        for (const auto &step : steps) {
            const int nr = r + step[0];
            const int nc = c + step[1];
            // The bounds must be tested before `seen` and `field` are indexed below, since a step
            // from an edge cell leads outside both.
            if (nr < 0 || nc < 0 || nr >= rowCount || nc >= columnCount)
                continue;
            if (seen[nr][nc] || field[nr][nc] != colour)
                continue;
            seen[nr][nc] = true;
            open.push_back({nr, nc});
        }
    }
    return size;
}

TEST(EmptyField, HasTheGameShapeAndHoldsZeros) {
    const Field field = emptyField();
    ASSERT_EQ(field.size(), 41u);
    for (const auto &row : field) {
        ASSERT_EQ(row.size(), 45u);
        for (int cell : row)
            EXPECT_EQ(cell, 0);
    }
    // 41 rows of 45 cells make 1845, the total that the full-field tests rely on.
    EXPECT_EQ(kCells, 1845);
}

TEST(Territories, SmallFieldsTakeTheirSizeFromTheField) {
    struct Case {
        const char *what;
        Field field;
        ScorePair expected;
    };
    // Cells joined to neither corner count for nobody. In the winding case the 1s make 7 and the
    // right-hand column of 2s makes 3, while the two 2s in the pocket belong to no team; in the
    // single row the lone 2 is left out likewise.
    const Case cases[] = {
        {"one region holding both corners goes to team 0",
         fieldFromRows({"1111", "1111", "1111"}),
         {12, 0}},
        {"lone corners", fieldFromRows({"1222", "2222", "2223"}), {1, 1}},
        {"two halves cover the field", fieldFromRows({"1122", "1122", "1122"}), {6, 6}},
        {"checkerboard", fieldFromRows({"1212", "2121", "1212"}), {1, 1}},
        {"diagonal cells are not neighbours", fieldFromRows({"1211", "2122", "1211"}), {1, 2}},
        {"region winding round a pocket", fieldFromRows({"1112", "2212", "1112"}), {7, 3}},
        {"single row", fieldFromRows({"11233"}), {2, 2}},
        {"single column", fieldFromRows({"1", "1", "2"}), {2, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(territories(c.field), c.expected);
    }
}

TEST(Territories, FullFieldCases) {
    // With one colour everywhere, team 0's count takes in the other corner too, which leaves 0 for
    // team 1.
    EXPECT_EQ(territories(filled(4)), ScorePair(1845, 0));

    Field isolatedCorner = filled(2);
    isolatedCorner[0][0] = 1;
    EXPECT_EQ(territories(isolatedCorner), ScorePair(1, 1844));

    // Two regions meeting along a border that runs down the field in steps.
    Field halves = filled(1);
    // Counts the 2s as they are painted. They start at column 10 in row 0 and at column 30 in row
    // 40, which makes 1035 of them and leaves 810 cells to team 0.
    int teamOne = 0;
    for (int r = 0; r < kRows; ++r)
        for (int c = 10 + r / 2; c < kColumns; ++c, ++teamOne)
            halves[r][c] = 2;
    const ScorePair pair = territories(halves);
    EXPECT_EQ(pair, ScorePair(kCells - teamOne, teamOne));
    EXPECT_EQ(pair.first + pair.second, 1845);

    Field checkerboard = filled(1);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            checkerboard[r][c] = (r + c) % 2 + 1;
    // Both corners have colour 1, since 0 + 0 and 40 + 44 are even, yet no two equal cells touch
    // by a side, so each region is a single cell.
    EXPECT_EQ(territories(checkerboard), ScorePair(1, 1));
}

TEST(Territories, MatchesABreadthFirstCountOnRandomFields) {
    for (int colours = 2; colours <= 6; ++colours) {
        for (unsigned seed = 1; seed <= 40; ++seed) {
            // Multiplying by 7 while `colours` stays within 2 to 6 gives each of the 200 fields a
            // seed of its own.
            const Field field = seededField(seed * 7 + colours, colours);
            std::vector<std::vector<bool>> seen(kRows, std::vector<bool>(kColumns, false));
            // The top-left corner must be counted first: with the shared mask, a region that holds
            // both corners then goes to team 0.
            const int first = breadthFirstSize(field, seen, 0, 0);
            const int second = breadthFirstSize(field, seen, kRows - 1, kColumns - 1);
            ASSERT_EQ(territories(field), ScorePair(first, second))
                << "colours " << colours << " seed " << seed;
        }
    }
}

TEST(RegionSize, MarksExactlyTheCellsItCounts) {
    const Field field = fieldFromRows({"3321", "3421", "5446"});
    VisitedMask mask(3, std::vector<bool>(4, false));

    // A match of -1 stands for the start cell's own colour, here 3, which covers (0, 0), (0, 1)
    // and (1, 0).
    EXPECT_EQ(regionSize(field, mask, 0, 0, -1), 3);
    const VisitedMask ownRegion = {
        {true, true, false, false}, {true, false, false, false}, {false, false, false, false}};
    EXPECT_EQ(mask, ownRegion) << "the border cells of other colours must stay unmarked";

    // A marked cell counts nothing and changes nothing.
    EXPECT_EQ(regionSize(field, mask, 1, 0, -1), 0);
    EXPECT_EQ(mask, ownRegion);

    // The region of colour 4 borders the counted one and is still counted in
    // full, since none of its cells was marked.
    EXPECT_EQ(regionSize(field, mask, 1, 1, -1), 3);
    EXPECT_TRUE(mask[2][1] && mask[2][2] && mask[1][1]);
}

TEST(RegionSize, CellsThatDoNotCountAreLeftAlone) {
    const Field field = fieldFromRows({"3321", "3421", "5446"});
    const VisitedMask clear(3, std::vector<bool>(4, false));
    struct Case {
        const char *what;
        int row, column, match;
    };
    // Row 3 and column 4 are the first indices past this field of 3 rows and 4 columns. The last
    // case starts inside but asks for 4 where the cell holds 3.
    const Case cases[] = {
        {"above the field", -1, 0, -1},       {"left of the field", 0, -1, -1},
        {"below the field", 3, 0, -1},        {"right of the field", 0, 4, -1},
        {"colour to match differs", 0, 0, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a clear mask, so a result of 0 cannot come from cells that an earlier
        // case marked.
        VisitedMask mask = clear;
        EXPECT_EQ(regionSize(field, mask, c.row, c.column, c.match), 0);
        EXPECT_EQ(mask, clear);
    }
    VisitedMask mask = clear;
    EXPECT_EQ(regionSize(field, mask, 0, 0, 3), 3) << "an explicit colour that matches counts";
}

TEST(Recolour, ChangesTheRegionAndAbsorbsNeighboursOfTheNewColour) {
    struct Case {
        const char *what;
        Field before;
        int colour;
        Field after;
    };
    // In the second case only the three 3s are rewritten. The 4s beside them keep their value and
    // join the region simply by now having the same colour.
    const Case cases[] = {
        {"no neighbour has the colour", fieldFromRows({"3321", "3421", "5446"}), 6,
         fieldFromRows({"6621", "6421", "5446"})},
        {"the colour of one neighbour", fieldFromRows({"3321", "3421", "5446"}), 4,
         fieldFromRows({"4421", "4421", "5446"})},
        {"a winding region is flooded everywhere", fieldFromRows({"1112", "2212", "1112"}), 3,
         fieldFromRows({"3332", "2232", "3332"})},
        {"cells touching only diagonally keep their colour", fieldFromRows({"12", "21"}), 5,
         fieldFromRows({"52", "21"})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Field field = c.before;
        recolour(field, c.colour, -1, 0, 0);
        EXPECT_EQ(field, c.after);
    }
}

TEST(Recolour, StopsAtTheEdgeAndAtCellsThatDoNotMatch) {
    const Field before = fieldFromRows({"3321", "3421", "5446"});
    for (auto [row, column] : {std::pair{-1, 0}, {0, -1}, {3, 0}, {0, 4}}) {
        Field field = before;
        recolour(field, 6, -1, row, column);
        EXPECT_EQ(field, before) << row << "," << column;
    }
    // The start cell holds 3, so a flood told to match 4 must end before it changes anything.
    Field field = before;
    recolour(field, 6, 4, 0, 0);
    EXPECT_EQ(field, before) << "the start cell does not have the colour to match";
}

TEST(Recolour, MoveScoresOnTheFullField) {
    // Team 0's lone corner surrounded by a ring of 3s and then 4s.
    Field field = filled(5);
    // The 3s lie one step from the corner and the 4s two steps, two and three cells respectively.
    // The region therefore grows from 1 to 3 to 6, and the last move adds all the 5s, giving 1845
    // - 1 = 1844.
    field[0][0] = 1;
    field[0][1] = field[1][0] = 3;
    field[0][2] = field[1][1] = field[2][0] = 4;
    field[kRows - 1][kColumns - 1] = 2;
    const ScorePair start = territories(field);
    ASSERT_EQ(start, ScorePair(1, 1));

    // A colour that no neighbour has changes the cell but no score.
    recolour(field, 6, -1, 0, 0);
    EXPECT_EQ(field[0][0], 6);
    EXPECT_EQ(territories(field), start);

    // 3 absorbs both neighbouring 3s; then 4 absorbs the ring of 4s.
    recolour(field, 3, -1, 0, 0);
    EXPECT_EQ(territories(field), ScorePair(3, 1));
    recolour(field, 4, -1, 0, 0);
    EXPECT_EQ(territories(field), ScorePair(6, 1));
    // 5 takes everything but team 1's corner: the regions cover the field.
    recolour(field, 5, -1, 0, 0);
    EXPECT_EQ(territories(field), ScorePair(1844, 1));
}

TEST(Recolour, FloodsAWholeFieldOfOneColour) {
    // The flood recurses once per cell, so this is the deepest walk there is.
    Field field = filled(3);
    recolour(field, 5, -1, 0, 0);
    EXPECT_EQ(field, filled(5));

    // A serpentine path of one colour: every cell a step deeper.
    Field snake = filled(2);
    // Even rows are filled with 1s and joined by one cell in the odd row between them, at the
    // right end after row 0, at the left after row 2, and so on. The last row has no row below it
    // to join.
    for (int r = 0; r < kRows; r += 2) {
        for (int c = 0; c < kColumns; ++c)
            snake[r][c] = 1;
        if (r + 1 < kRows)
            snake[r + 1][(r / 2) % 2 == 0 ? kColumns - 1 : 0] = 1;
    }
    const int length = territories(snake).first;
    // The 21 even rows have 45 cells each and 20 single cells join them, so the path is 965 cells
    // long.
    EXPECT_EQ(length, 21 * 45 + 20);
    recolour(snake, 6, -1, 0, 0);
    EXPECT_EQ(territories(snake).first, length);
    // The path starts at (0, 0) and ends at this corner, so its new colour shows that the flood
    // followed every turn.
    EXPECT_EQ(snake[kRows - 1][kColumns - 1], 6);
}

TEST(RotateField, TurnsByHalfACircle) {
    Field small = fieldFromRows({"1234", "5612", "3456"});
    // Turning by half a circle reverses the order of the rows and also each row, so the first row
    // becomes the old last one read backwards.
    rotateField(small);
    EXPECT_EQ(small, fieldFromRows({"6543", "2165", "4321"}));

    Field field = filled(1);
    field[0][0] = 2;
    // Both dimensions are odd, so (20, 22) is the one cell that maps to itself: 40 - 20 = 20 and
    // 44 - 22 = 22.
    field[20][22] = 3;
    rotateField(field);
    Field expected = filled(1);
    expected[40][44] = 2;
    expected[20][22] = 3;
    EXPECT_EQ(field, expected) << "the corner moves to (40, 44), the centre stays";

    const Field random = seededField(5, 6);
    Field twice = random;
    rotateField(twice);
    EXPECT_NE(twice, random);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            ASSERT_EQ(twice[r][c], random[kRows - 1 - r][kColumns - 1 - c]);
    // Two half turns make a full one, so the second must restore the field exactly.
    rotateField(twice);
    EXPECT_EQ(twice, random);
}

TEST(Recolour, WithTheColourItMatchesChangesNothing) {
    const Field before = fieldFromRows({"3321", "3421", "5446"});
    // The start cell is already 3, so -1 and 3 both ask for a flood from 3 to 3. It must return
    // rather than walk on without end among cells that still match.
    for (int match : {-1, 3}) {
        Field field = before;
        recolour(field, 3, match, 0, 0);
        EXPECT_EQ(field, before) << "match " << match;
    }
}

// The rules' walks against their recursive definition, on fields of every
// kind: from the corners as the game uses them, and from cells anywhere with
// every kind of colour to match, on masks that earlier counts have left
// partly marked.
TEST(FieldRules, AgreeWithTheRecursiveRulesOnEveryKindOfField) {
    // A fixed seed makes the same walks on each run, so a reported failure can be repeated.
    std::mt19937 random(2024);
    auto pick = [&random](int below) {
        return std::uniform_int_distribution<int>(0, below - 1)(random);
    };
    for (const reference::FieldCase &c : reference::fieldCases(12)) {
        SCOPED_TRACE(c.name);
        const Field &field = c.field;
        ASSERT_EQ(territories(field), reference::territories(field));

        for (int colour = 1; colour <= kColours; ++colour) {
            // The corner's own colour is skipped because the recursive flood used for comparison
            // needs a new colour that differs from the old.
            if (colour == field[0][0])
                continue;
            Field fast = field;
            Field plain = field;
            recolour(fast, colour, -1, 0, 0);
            reference::recolour(plain, colour, -1, 0, 0);
            ASSERT_EQ(fast, plain) << "move to colour " << colour;
            ASSERT_EQ(territories(fast), reference::territories(plain));
        }

        // The two masks live through all 40 walks, so later counts meet marked cells. They must
        // stay equal after each walk, or the next comparison would start from different states.
        VisitedMask fastMask(kRows, std::vector<bool>(kColumns, false));
        VisitedMask plainMask = fastMask;
        for (int walk = 0; walk < 40; ++walk) {
            // pick(kRows + 2) - 1 ranges from -1 to kRows, so both rows just outside the field can
            // occur; the columns work the same way.
            const int row = pick(kRows + 2) - 1;  // one step outside now and then
            const int column = pick(kColumns + 2) - 1;
            const bool inside = row >= 0 && row < kRows && column >= 0 && column < kColumns;
            // A start outside the field has no colour to read, so 1 serves there and only keeps
            // the values derived from it within the valid colours.
            const int own = inside ? field[row][column] : 1;
            // The first two kinds fit the start cell and the third does not: it is the next
            // colour, with the highest wrapping round to 1.
            const int kinds[] = {-1, own, own % kColours + 1};
            const int match = kinds[pick(3)];
            SCOPED_TRACE("walk from " + std::to_string(row) + "," + std::to_string(column) +
                         " matching " + std::to_string(match));

            ASSERT_EQ(regionSize(field, fastMask, row, column, match),
                      reference::regionSize(field, plainMask, row, column, match));
            ASSERT_EQ(fastMask, plainMask);

            // The recursive flood ends only with a new colour that differs
            // from the colour it matches.
            const int matched = match == -1 ? own : match;
            const int colour = matched % kColours + 1;
            // Floods start from fresh copies of the field on each walk; unlike the masks, their
            // changes are not carried over.
            Field fast = field;
            Field plain = field;
            recolour(fast, colour, match, row, column);
            reference::recolour(plain, colour, match, row, column);
            ASSERT_EQ(fast, plain);
        }

        Field fast = field;
        Field plain = field;
        rotateField(fast);
        reference::rotateField(plain);
        ASSERT_EQ(fast, plain);
    }
}

}  // namespace
}  // namespace tincta
