// The region graph against the referee's rules: moves on the graph, replayed
// on the field, give the same territories, colours and scores.
#include "region_graph.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <vector>

#include "field_fixtures.h"
#include "field_reference.h"
#include "search.h"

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

    std::mt19937 random(c.seed);
    for (int turn = 0; turn < 400 && !HasFailure(); ++turn) {
        const int side = turn % 2;
        int colours[deep::kColours];
        const int count = deep::Search::legalColours(position, side, colours);
        ASSERT_GE(count, 4);
        const int colour = colours[random() % count];

        int gain[deep::kColours + 1];
        int reach = 0;
        graph.gains(position, side, gain, reach);
        const int before = position.side[side].score;
        graph.play(position, side, colour);
        playOnField(field, side, colour);
        EXPECT_EQ(position.side[side].score - before, gain[colour]) << "turn " << turn;
        expectSame(graph, position, field, "after turn " + std::to_string(turn));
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

}  // namespace
}  // namespace deep_test
