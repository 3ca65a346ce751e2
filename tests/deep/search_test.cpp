// The search against a plain minimax over copied fields, its end rules, and
// its answers on fields that a damaged "tincta.in" gives.
#include "deep/search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <ostream>
#include <random>
#include <sstream>
#include <string>

#include "deep/field_text.h"
#include "tests/deep/field_reference.h"
#include "tests/support/field_fixtures.h"

namespace deep_test {
namespace {

using deep::Position;
using deep::RegionGraph;
using tincta::Field;

// One search object for the whole suite: it is large, and reusing it checks
// that nothing of an earlier search leaks into the next.
deep::Search &search() {
    static auto object = std::make_unique<deep::Search>();
    return *object;
}

// Chooses for the same cells twice, as two runs of the program would, and
// expects both runs to agree in answer, depth and nodes; returns the first.
deep::Report chooseTwiceAlike(const deep::Cells &cells, const deep::Limits &limits) {
    deep::Report first;
    deep::Report second;
    search().choose(cells, limits, first);
    search().choose(cells, limits, second);
    EXPECT_EQ(second.colour, first.colour);
    EXPECT_EQ(second.depth, first.depth);
    EXPECT_EQ(second.nodes, first.nodes);
    return first;
}

struct Built {
    RegionGraph graph;
    Position position;
};

std::unique_ptr<Built> build(const Field &field) {
    auto built = std::make_unique<Built>();
    deep::Cells cells;
    toCells(field, cells);
    built->graph.build(cells, built->position);
    return built;
}

struct Case {
    const char *name;
    unsigned seed;
    int colours;
    int turns;  // random moves played before the search
    int mover;
    int depth;
};

void PrintTo(const Case &c, std::ostream *out) {
    *out << c.name;
}

class SearchValue : public testing::TestWithParam<Case> {};

TEST_P(SearchValue, EqualsPlainMinimaxOverTheField) {
    const Case c = GetParam();
    std::mt19937 random(c.seed);
    const Field field = playedField(tincta::seededField(c.seed, c.colours), c.turns, random);
    auto built = build(field);
    EXPECT_EQ(search().evaluate(built->graph, built->position, c.mover),
              referenceEvaluate(field, c.mover));
    EXPECT_EQ(search().value(built->graph, built->position, c.mover, c.depth),
              referenceValue(field, c.mover, c.depth));
}

INSTANTIATE_TEST_SUITE_P(Positions, SearchValue,
                         testing::Values(Case{"start_depth1", 21, 6, 0, 0, 1},
                                         Case{"start_depth3", 22, 6, 0, 0, 3},
                                         Case{"middle_depth2_second", 23, 6, 40, 1, 2},
                                         Case{"middle_depth3", 24, 6, 60, 0, 3},
                                         Case{"late_depth3_second", 25, 6, 150, 1, 3},
                                         Case{"three_colours_depth3", 26, 3, 10, 0, 3},
                                         Case{"two_colours_depth3", 27, 2, 4, 1, 3}),
                         [](const auto &info) { return std::string(info.param.name); });

// Every colour valued alone, as a review of a move values it: the move and
// then a plain minimax a ply shallower for the opponent, with the turn that
// gained nothing counted; the corners' colours get no value.
TEST(Search, ValueColoursEqualsPlainMinimaxAfterEachColour) {
    const struct {
        unsigned seed;
        int colours;
        int turns;
        int depth;
    } positions[] = {{61, 6, 0, 1}, {62, 6, 20, 3}, {63, 6, 120, 3}, {64, 3, 6, 4}};
    for (const auto &p : positions) {
        std::mt19937 random(p.seed);
        const Field field = playedField(tincta::seededField(p.seed, p.colours), p.turns, random);
        deep::Cells cells;
        toCells(field, cells);
        int values[tincta::kColours + 1];
        search().valueColours(cells, p.depth, values);
        EXPECT_EQ(values[0], deep::Search::kNoValue);
        for (int c = 1; c <= tincta::kColours; ++c) {
            if (c == cornerColour(field, 0) || c == cornerColour(field, 1)) {
                EXPECT_EQ(values[c], deep::Search::kNoValue)
                    << "seed " << p.seed << " colour " << c;
                continue;
            }
            Field after = field;
            playOnField(after, 0, c);
            const int stall = scoresOf(after).first == scoresOf(field).first ? 1 : 0;
            EXPECT_EQ(values[c], -referenceValue(after, 1, p.depth - 1, stall))
                << "seed " << p.seed << " colour " << c;
        }
    }
}

// The values of a field do not depend on what the object searched before:
// a search of another field leaves entries whose keys the first field's
// positions share.
TEST(Search, ValueColoursForgetsEarlierSearches) {
    std::mt19937 random(65);
    const Field field = playedField(tincta::seededField(65), 30, random);
    const Field other = playedField(tincta::seededField(66), 30, random);
    deep::Cells cells;
    deep::Cells otherCells;
    toCells(field, cells);
    toCells(other, otherCells);
    auto own = std::make_unique<deep::Search>();
    int fresh[tincta::kColours + 1];
    const std::uint64_t freshNodes = own->valueColours(cells, 7, fresh);
    for (int depth : {7, 8}) {
        deep::Limits limits;
        limits.depth = depth;
        deep::Report report;
        own->choose(otherCells, limits, report);
        int again[tincta::kColours + 1];
        EXPECT_EQ(own->valueColours(cells, 7, again), freshNodes) << "after depth " << depth;
        EXPECT_TRUE(std::equal(fresh, fresh + tincta::kColours + 1, again))
            << "after depth " << depth;
    }
}

// The answer at a fixed depth is a best move of the plain minimax, and the
// same answer with the same node count on a second run.
TEST(Search, FixedDepthAnswerIsBestAndRepeatable) {
    std::mt19937 random(31);
    const Field field = playedField(tincta::seededField(31), 30, random);
    deep::Cells cells;
    toCells(field, cells);
    deep::Limits limits;
    limits.depth = 3;
    const deep::Report first = chooseTwiceAlike(cells, limits);
    const int colour = first.colour;
    EXPECT_EQ(first.depth, 3);

    Field after = field;
    playOnField(after, 0, colour);
    const int bestFound = -referenceValue(after, 1, 2, scoresOf(after) == scoresOf(field));
    EXPECT_EQ(bestFound, referenceValue(field, 0, 3));
    EXPECT_EQ(first.value, bestFound);
}

// A node budget stops the search at the first multiple of 128 nodes from it
// on, whatever the clock says, so the same budget gives the same answer.
TEST(Search, NodeBudgetStopsAtTheSameNodeEveryTime) {
    deep::Cells cells;
    toCells(tincta::seededField(32), cells);
    deep::Limits limits;
    limits.nodes = 5000;
    const deep::Report first = chooseTwiceAlike(cells, limits);
    EXPECT_EQ(first.nodes, 5120u);
    EXPECT_GE(first.depth, 3);
}

// Three bands: the program's colour, a band of damaged (inert) cells, the
// opponent's colour. Nobody can ever gain, so the eighth equal score pair,
// seven turns after the root's, ends the game for the side with the larger
// region; one turn less, and the game is still open.
TEST(Search, EightEqualPairsEndTheGame) {
    Field field = tincta::seededField(1, 1);
    for (auto &row : field)
        for (int column = 0; column < tincta::kColumns; ++column)
            row[column] = column < 16 ? 1 : column < 30 ? 0 : 2;
    auto built = build(field);
    const int margin = 16 * tincta::kRows - 15 * tincta::kRows;
    EXPECT_EQ(search().value(built->graph, built->position, 0, 6), deep::kCellValue * margin);
    EXPECT_EQ(search().value(built->graph, built->position, 0, 7),
              deep::kDecided + deep::kCellValue * margin);
    EXPECT_EQ(search().value(built->graph, built->position, 1, 7),
              -deep::kDecided - deep::kCellValue * margin);
}

// More than half the field is a sure win: the search takes it at once.
TEST(Search, TakesASureWin) {
    Field field = tincta::seededField(41);
    for (int row = 0; row < tincta::kRows; ++row)
        for (int column = 1; column < 24; ++column)
            field[row][column] = 5;
    field[0][0] = 2;
    field[0][1] = 2;
    field[1][0] = 2;
    field[tincta::kRows - 1][tincta::kColumns - 1] = 1;
    deep::Cells cells;
    toCells(field, cells);
    for (int depth : {1, 4}) {
        deep::Limits limits;
        limits.depth = depth;
        deep::Report report;
        EXPECT_EQ(search().choose(cells, limits, report), 5) << "depth " << depth;
        EXPECT_GE(report.value, deep::kDecided) << "depth " << depth;
    }
}

// Whatever the file holds, the answer is a colour 1..6 that neither corner
// shows, as far as the file shows the corners.
TEST(Search, AnswersLegallyOnDamagedFields) {
    std::string sound;
    for (int row = 0; row < deep::kRows; ++row) {
        for (int column = 0; column < deep::kColumns; ++column)
            sound += static_cast<char>('1' + (row * 7 + column * 3) % 6);
        sound += '\n';
    }
    std::string strayCorners = sound;
    strayCorners[0] = 'x';
    strayCorners[sound.size() - 2] = '9';
    std::string shortLines;
    for (int row = 0; row < deep::kRows; ++row)
        shortLines += sound.substr(row * 46, 30) + "\r\n";
    std::string oneCorner = sound.substr(0, 100);  // the file breaks off early
    std::string allThree(1886, '3');               // no line ends at all
    const std::pair<const char *, std::string> cases[] = {
        {"empty", ""},
        {"stray corners", strayCorners},
        {"short lines", shortLines},
        {"cut short", oneCorner},
        {"no line ends", allThree},
        {"binary", std::string("\0\xff\x1a\r\r\n", 6)},
    };
    for (const auto &[name, text] : cases) {
        deep::Cells cells;
        deep::parseField(text.data(), text.size(), cells);
        for (int depth : {1, 5}) {
            deep::Limits limits;
            limits.depth = depth;
            deep::Report report;
            const int colour = search().choose(cells, limits, report);
            EXPECT_GE(colour, 1) << name;
            EXPECT_LE(colour, 6) << name;
            EXPECT_NE(colour, cells[deep::kOwnCorner]) << name;
            EXPECT_NE(colour, cells[deep::kOpponentCorner]) << name;
        }
    }
}

// Corners in one region: no opponent to search against, the greedy colour.
TEST(Search, CornersInOneRegionTakeTheGreedyColour) {
    Field field = tincta::seededField(51);
    for (int column = 0; column < tincta::kColumns; ++column)
        field[0][column] = 6;
    for (int row = 0; row < tincta::kRows; ++row)
        field[row][tincta::kColumns - 1] = 6;
    field[1][0] = 2;
    field[2][0] = 2;
    field[1][1] = 3;
    deep::Cells cells;
    toCells(field, cells);
    deep::Limits limits;
    limits.depth = 6;
    deep::Report report;
    const int colour = search().choose(cells, limits, report);
    int bestScore = 0;
    for (int c = 1; c <= 5; ++c) {
        Field next = field;
        playOnField(next, 0, c);
        bestScore = std::max(bestScore, scoresOf(next).first);
    }
    Field answered = field;
    playOnField(answered, 0, colour);
    EXPECT_NE(colour, 6);
    EXPECT_EQ(scoresOf(answered).first, bestScore);
}

// The search's signature: its answers and the nodes it searches on a fixed
// set of positions at a fixed depth. Any change to what the search visits
// (move order, pruning, the table, the evaluation) changes the count, so a
// change meant only to make it faster must leave it as it is, and a change
// to the search shows up here even when every other test still passes. The
// count depends on nothing but the code: it is the same in every build,
// optimised or not, with the sanitizers or without.
TEST(Search, SignatureOfAFixedDepthSearch) {
    constexpr int kDepth = 9;
    struct Answer {
        int colour;
        int value;
    };
    const struct {
        unsigned seed;
        int colours;
        int turns;  // random moves from the seeded field
        Answer answer;
    } positions[] = {
        {101, 6, 0, {6, -271}},    // 3093 nodes
        {102, 6, 8, {4, 320}},     // 4787 nodes
        {103, 6, 16, {6, 76}},     // 5493 nodes
        {104, 6, 24, {4, -34}},    // 4628 nodes
        {105, 6, 40, {6, 1077}},   // 5886 nodes
        {106, 6, 60, {1, 71}},     // 5761 nodes
        {107, 6, 90, {4, -1616}},  // 5994 nodes
        {108, 6, 120, {1, 85}},    // 4824 nodes
        {109, 3, 10, {2, -716}},   // 2304 nodes
        {110, 4, 30, {2, 976}},    // 3429 nodes
    };
    constexpr std::uint64_t kRecordedNodes = 46199;

    // A search of its own, so that no earlier search of the suite's object
    // can change what this one finds in the table.
    auto own = std::make_unique<deep::Search>();
    std::uint64_t nodes = 0;
    bool answersAgree = true;
    std::ostringstream found;
    for (const auto &p : positions) {
        std::mt19937 random(p.seed);
        const Field field = playedField(tincta::seededField(p.seed, p.colours), p.turns, random);
        deep::Cells cells;
        toCells(field, cells);
        deep::Limits limits;
        limits.depth = kDepth;
        deep::Report report;
        own->choose(cells, limits, report);
        ASSERT_EQ(report.depth, kDepth) << "seed " << p.seed;
        nodes += report.nodes;
        answersAgree =
            answersAgree && report.colour == p.answer.colour && report.value == p.answer.value;
        found << "        {" << p.seed << ", " << p.colours << ", " << p.turns << ", {"
              << report.colour << ", " << report.value << "}},  // " << report.nodes << " nodes\n";
    }
    const std::string update =
        "\nThe search no longer searches as it did. If that is what the change was for, "
        "weigh it with deep_match, then record what it does now in this test:\n" +
        found.str() + "    constexpr std::uint64_t kRecordedNodes = " + std::to_string(nodes) +
        ";\n";
    EXPECT_TRUE(answersAgree) << update;
    EXPECT_EQ(nodes, kRecordedNodes) << update;
}

}  // namespace
}  // namespace deep_test
