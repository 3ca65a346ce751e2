// The region graph against the referee's rules: moves on the graph, replayed
// on the field, give the same territories, colours and scores.
#include "deep/region_graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <random>
#include <utility>
#include <vector>

#include "deep/search.h"
#include "tests/deep/field_reference.h"
#include "tests/support/field_fixtures.h"

namespace deep_test {
namespace {

using deep::Position;
using deep::RegionGraph;
using tincta::Field;

// The cells of the regions that `side` owns in `position`.
std::vector<bool> ownedCells(const RegionGraph &graph, const Position &position, int side) {
    std::vector<bool> cells(deep::kCells);
    for (int cell = 0; cell < deep::kCells; ++cell) {
        const int r = graph.regionOf(cell);
        cells[cell] = (position.side[side].owned.word[r >> 6] >> (r & 63)) & 1;
    }
    return cells;
}

void expectSame(const RegionGraph &graph, const Position &position, const Field &field,
                const std::string &where) {
    const auto scores = scoresOf(field);
    EXPECT_EQ(position.side[0].score, scores.first) << where;
    EXPECT_EQ(position.side[1].score, scores.second) << where;
    for (int side = 0; side < 2; ++side) {
        EXPECT_EQ(position.side[side].colour, cornerColour(field, side)) << where;
        EXPECT_EQ(ownedCells(graph, position, side), territoryCells(field, side))
            << where << ", side " << side;
    }
}

void expectSameClaims(const RegionGraph &graph, const Position &position, const Field &field,
                      const std::string &where) {
    for (int mover = 0; mover < 2; ++mover) {
        int claimed[2] = {-1, -1};
        graph.claims(position, mover, claimed);
        const auto [mine, theirs] = referenceClaims(field, mover);
        EXPECT_EQ(claimed[0], mine) << where << ", mover " << mover;
        EXPECT_EQ(claimed[1], theirs) << where << ", mover " << mover;
    }
}

struct Case {
    const char *name;
    unsigned seed;
    int colours;
};

void PrintTo(const Case &c, std::ostream *out) {
    *out << c.name;
}

class RegionGraphGame : public testing::TestWithParam<Case> {};

// Whole games of random legal moves, checked after every move; few colours
// give large regions with long borders, six the real game.
TEST_P(RegionGraphGame, MovesMatchTheRulesOnTheField) {
    const Case c = GetParam();
    Field field = tincta::seededField(c.seed, c.colours);
    deep::Cells cells;
    toCells(field, cells);
    RegionGraph graph;
    Position position;
    graph.build(cells, position);
    ASSERT_FALSE(graph.cornersShareRegion());
    expectSame(graph, position, field, "at the start");
    // The cells as the graph's moves paint them, side by side with the field.
    deep::Cells painted;
    std::copy(cells, cells + deep::kCells, painted);

    std::mt19937 random(c.seed);
    for (int turn = 0; turn < 400 && !HasFailure(); ++turn) {
        const int side = turn % 2;
        int colours[deep::kColours];
        const int count = deep::Search::legalColours(position, side, colours);
        ASSERT_GE(count, 4);
        const int colour = colours[random() % count];

        // Each side's gains, kept up to date by every move of either side,
        // equal a count from scratch, and the mover's equal what each of its
        // colours adds on the field.
        for (int s = 0; s < 2; ++s) {
            int counted[deep::kColours + 1];
            graph.countGains(position, s, counted);
            for (int c = 0; c <= deep::kColours; ++c)
                EXPECT_EQ(position.side[s].gain[c], counted[c])
                    << "turn " << turn << ", side " << s << ", colour " << c;
        }
        for (int i = 0; i < count; ++i) {
            Field next = field;
            playOnField(next, side, colours[i]);
            const auto before = scoresOf(field);
            const auto after = scoresOf(next);
            const int added = side == 0 ? after.first - before.first : after.second - before.second;
            EXPECT_EQ(position.side[side].gain[colours[i]], added)
                << "turn " << turn << ", colour " << colours[i];
        }
        graph.play(position, side, colour);
        graph.paint(position, side, painted);
        playOnField(field, side, colour);
        expectSame(graph, position, field, "after turn " + std::to_string(turn));
        toCells(field, cells);
        ASSERT_TRUE(std::equal(cells, cells + deep::kCells, painted))
            << "painted after turn " << turn;
        if (turn % 7 == 0)
            expectSameClaims(graph, position, field, "after turn " + std::to_string(turn));
    }
}

INSTANTIATE_TEST_SUITE_P(Fields, RegionGraphGame,
                         testing::Values(Case{"six_colours", 11, 6}, Case{"six_colours_b", 12, 6},
                                         Case{"three_colours", 13, 3}, Case{"two_colours", 14, 2}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(RegionGraph, LabelsEveryRegionOnceWithItsSizeAndNeighbours) {
    // Regions: 1 (3 cells, top-left), 2 (2), 3 (the rest).
    Field field = tincta::seededField(1, 1);
    for (auto &row : field)
        for (int &cell : row)
            cell = 3;
    field[0][0] = field[0][1] = field[1][0] = 1;
    field[0][2] = field[1][1] = 2;  // touch only diagonally: two regions
    deep::Cells cells;
    toCells(field, cells);
    RegionGraph graph;
    Position position;
    graph.build(cells, position);
    EXPECT_EQ(graph.regionCount(), 4);
    EXPECT_EQ(graph.sizeOf(graph.regionOf(0)), 3);
    EXPECT_EQ(graph.sizeOf(graph.regionOf(2)), 1);
    EXPECT_EQ(graph.sizeOf(graph.regionOf(deep::kColumns + 1)), 1);
    EXPECT_EQ(graph.colourOf(graph.regionOf(deep::kOpponentCorner)), 3);
    // Taking 2 absorbs both regions of colour 2; neither corner's colour.
    graph.play(position, 0, 2);
    EXPECT_EQ(position.side[0].score, 5);
    EXPECT_EQ(position.side[1].score, deep::kCells - 5);
}

// Fields where the corners share a colour or a region: the two cases where
// the number of legal colours or the ownership differ from the usual.
TEST(RegionGraph, CornersOfOneColourLeaveFiveColoursAndOneRegionMeansShared) {
    {
        Field field = tincta::seededField(3, 6);
        field[0][0] = field[tincta::kRows - 1][tincta::kColumns - 1] = 4;
        field[0][1] = field[1][0] = 5;  // keep the corner a region of its own
        deep::Cells cells;
        toCells(field, cells);
        RegionGraph graph;
        Position position;
        graph.build(cells, position);
        EXPECT_FALSE(graph.cornersShareRegion());
        int colours[deep::kColours];
        EXPECT_EQ(deep::Search::legalColours(position, 0, colours), 5);
    }
    {
        Field field = tincta::seededField(4, 1);  // one colour
        deep::Cells cells;
        toCells(field, cells);
        RegionGraph graph;
        Position position;
        graph.build(cells, position);
        EXPECT_EQ(graph.regionCount(), 1);
        EXPECT_TRUE(graph.cornersShareRegion());
        EXPECT_EQ(position.side[0].score, deep::kCells);
    }
}

// What each side would reach first: the mover takes a region both reach at
// once, and damaged cells (colour 0) stop the spread and are nobody's.
TEST(RegionGraph, ClaimsGoToTheNearerSideAndStopAtDamagedCells) {
    Field field = tincta::seededField(1, 1);
    for (auto &row : field)
        for (int &cell : row)
            cell = 3;
    field[0][0] = 1;
    field[tincta::kRows - 1][tincta::kColumns - 1] = 2;
    const auto claimsOf = [](const Field &f, int mover) {
        deep::Cells cells;
        toCells(f, cells);
        auto graph = std::make_unique<RegionGraph>();
        Position position;
        graph->build(cells, position);
        int claimed[2] = {-1, -1};
        graph->claims(position, mover, claimed);
        return std::pair<int, int>{claimed[0], claimed[1]};
    };
    // One region touches both corners: all of it to the mover.
    EXPECT_EQ(claimsOf(field, 0), std::make_pair(deep::kCells - 2, 0));
    EXPECT_EQ(claimsOf(field, 1), std::make_pair(deep::kCells - 2, 0));

    // A damaged column splits it: each side reaches its own half only.
    for (auto &row : field)
        row[22] = 0;
    const int half = 22 * tincta::kRows - 1;
    EXPECT_EQ(claimsOf(field, 0), std::make_pair(half, half));

    // A damaged ring (13 cells) walls a pocket of 12 against the top edge:
    // nobody reaches the pocket.
    for (int row = 0; row < 5; ++row)
        for (int column = 5; column < 10; ++column)
            field[row][column] = row == 4 || column == 5 || column == 9 ? 0 : 4;
    EXPECT_EQ(claimsOf(field, 1), std::make_pair(half, half - 5 * 5));
    for (int mover = 0; mover < 2; ++mover)
        EXPECT_EQ(claimsOf(field, mover), referenceClaims(field, mover)) << "mover " << mover;
}

}  // namespace
}  // namespace deep_test
