#include "arena/results/game_review.h"
#include "arena/results/replay.h"
#include "deep/search.h"
#include "referee/core/field.h"
#include "tests/support/field_fixtures.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace arena {
namespace {

// A move of a replay made by hand: a colour (0 for a pass, or one of the
// colours below, as the field stands at that turn) and whether its team
// goes out in that turn.
constexpr int kLegal = -1;  // the lowest colour that the team may take
constexpr int kOwn = -2;    // its own corner's
constexpr int kOther = -3;  // the other corner's
struct Move {
    int colour;
    bool out = false;
};

int cornerOf(const tincta::Field &field, int team) {
    return team == 0 ? field[0][0] : field[tincta::kRows - 1][tincta::kColumns - 1];
}

// A replay of `moves` from `field`, the teams taking turns, team 0 first;
// `programs` says which teams a program played, as the CPU times of the
// result do.
QJsonObject replayOf(const tincta::Field &field, const std::vector<Move> &moves,
                     const bool programs[2]) {
    const QJsonArray rows = replayRows(field);
    tincta::Field now = field;
    QJsonArray turns;
    for (std::size_t k = 0; k < moves.size(); ++k) {
        const int team = static_cast<int>(k % 2);
        int colour = moves[k].colour;
        if (colour == kOwn || colour == kOther)
            colour = cornerOf(now, colour == kOwn ? team : 1 - team);
        for (int c = 1; colour == kLegal; ++c)
            if (c != cornerOf(now, 0) && c != cornerOf(now, 1))
                colour = c;
        QJsonObject turn{{"turn", static_cast<int>(k)}, {"team", team}, {"played", colour != 0}};
        if (colour != 0)
            turn["colour"] = colour;
        if (colour >= 1 && colour <= tincta::kColours && colour != cornerOf(now, 0) &&
            colour != cornerOf(now, 1))
            tincta::recolour(now, colour, -1, team ? tincta::kRows - 1 : 0,
                             team ? tincta::kColumns - 1 : 0);
        turn["out"] = moves[k].out ? QJsonArray{QJsonObject{{"team", team}}} : QJsonArray();
        turns.append(turn);
    }
    QJsonArray teams;
    for (int team = 0; team < 2; ++team)
        teams.append(programs[team] ? QJsonObject{{"cpu_ms", QJsonArray{1.0}}} : QJsonObject{});
    return {{"field", rows}, {"turns", turns}, {"result", QJsonObject{{"teams", teams}}}};
}

std::set<int> judgedTurns(const QJsonObject &review, int team) {
    std::set<int> turns;
    for (const QJsonValue &judged : review["teams"].toArray()[team].toArray())
        turns.insert(judged["turn"].toInt());
    return turns;
}

// Only a program's moves with a legal colour, against an opponent still in
// the game, are judged: not the greedy player's, not a pass, not a colour
// that put the team out, and none after the opponent went out.
TEST(GameReview, JudgesTheMovesOfProgramsAgainstAnOpponentInTheGame) {
    const tincta::Field field = tincta::seededField(5);
    const struct {
        const char *name;
        bool programs[2];
        std::vector<Move> moves;
        std::set<int> judged[2];
    } cases[] = {
        {"against the greedy player",
         {true, false},
         {{kLegal}, {kLegal}, {kLegal}, {9, true}, {kLegal}, {0}, {kLegal}},
         {{0, 2}, {}}},
        {"two programs, one out by a corner's colour",
         {true, true},
         {{kLegal}, {kLegal}, {kOther, true}, {kLegal}, {0}, {kLegal}},
         {{0}, {1}}},
        {"its own corner's colour", {true, true}, {{kOwn, true}, {kLegal}}, {{}, {}}},
    };
    for (const auto &c : cases) {
        const std::optional<QJsonObject> review =
            reviewOf(replayOf(field, c.moves, c.programs), {}, 3);
        ASSERT_TRUE(review) << c.name;
        EXPECT_EQ((*review)["depth"].toInt(), 3) << c.name;
        for (int team = 0; team < 2; ++team)
            EXPECT_EQ(judgedTurns(*review, team), c.judged[team]) << c.name << ", team " << team;
    }
}

// Team 1's move is judged on the field as team 1 was given it, turned, as
// the deep player itself would value it there; the best colour is the
// played one where that is worth as much.
TEST(GameReview, JudgesEachMoveOnTheFieldAsItsTeamSawIt) {
    constexpr int kDepth = 4;
    const tincta::Field field = tincta::seededField(12);
    const bool programs[2] = {true, true};
    // Team 0 takes its lowest legal colour first.
    const QJsonObject opening = replayOf(field, {{kLegal}}, programs);
    const int first = opening["turns"].toArray()[0].toObject()["colour"].toInt();
    tincta::Field seen = field;
    tincta::recolour(seen, first, -1, 0, 0);
    tincta::rotateField(seen);
    deep::Cells cells;
    for (int r = 0; r < tincta::kRows; ++r)
        for (int c = 0; c < tincta::kColumns; ++c)
            cells[r * tincta::kColumns + c] = static_cast<std::uint8_t>(seen[r][c]);
    auto search = std::make_unique<deep::Search>();
    int values[tincta::kColours + 1];
    search->valueColours(cells, kDepth, values);
    int best = 0;
    int worst = 0;
    for (int c = 1; c <= tincta::kColours; ++c) {
        if (values[c] == deep::Search::kNoValue)
            continue;
        if (best == 0 || values[c] > values[best])
            best = c;
        if (worst == 0 || values[c] < values[worst])
            worst = c;
    }
    ASSERT_LT(values[worst], values[best]) << "a field where the colours differ";

    for (int played : {worst, best}) {
        const std::optional<QJsonObject> review =
            reviewOf(replayOf(field, {{first}, {played}}, programs), {}, kDepth);
        ASSERT_TRUE(review);
        const QJsonArray judged = (*review)["teams"].toArray()[1].toArray();
        ASSERT_EQ(judged.size(), 1);
        const QJsonObject move = judged[0].toObject();
        EXPECT_EQ(move["turn"].toInt(), 1);
        EXPECT_EQ(move["played"].toInt(), played);
        EXPECT_EQ(move["best"].toInt(), best);
        EXPECT_DOUBLE_EQ(move["played_value"].toDouble(), reviewCells(values[played]));
        EXPECT_DOUBLE_EQ(move["best_value"].toDouble(), reviewCells(values[best]));
        EXPECT_DOUBLE_EQ(move["loss"].toDouble(),
                         reviewCells(values[best]) - reviewCells(values[played]));
    }
}

// On a whole game of random moves: each list is the costliest first,
// moves of equal cost in the order of the game, and the same every time.
TEST(GameReview, ListsTheCostliestMoveFirstAndTheSameEveryTime) {
    const tincta::Field field = tincta::seededField(13, 4);
    const bool programs[2] = {true, true};
    const QJsonObject replay = replayOf(field, std::vector<Move>(40, Move{kLegal}), programs);
    const std::optional<QJsonObject> review = reviewOf(replay, {}, 3);
    ASSERT_TRUE(review);
    for (int team = 0; team < 2; ++team) {
        const QJsonArray judged = (*review)["teams"].toArray()[team].toArray();
        ASSERT_EQ(judged.size(), 20);
        for (qsizetype k = 1; k < judged.size(); ++k) {
            const double before = judged[k - 1]["loss"].toDouble();
            const double loss = judged[k]["loss"].toDouble();
            EXPECT_GE(before, loss);
            if (before == loss) {
                EXPECT_LT(judged[k - 1]["turn"].toInt(), judged[k]["turn"].toInt());
            }
        }
        EXPECT_GT(judged[0]["loss"].toDouble(), 0.0) << "random moves cost something";
    }
    EXPECT_EQ(reviewOf(replay, {}, 3), review);
}

TEST(GameReview, NothingWhenStoppedOrWithoutAField) {
    const tincta::Field field = tincta::seededField(14);
    const bool programs[2] = {true, true};
    const QJsonObject replay = replayOf(field, {{kLegal}}, programs);
    int asked = 0;
    EXPECT_FALSE(reviewOf(
        replay, [&asked] { return ++asked < 1; }, 3));
    EXPECT_EQ(asked, 1);
    QJsonObject fieldless = replay;
    fieldless["field"] = QJsonArray{"123"};
    EXPECT_FALSE(reviewOf(fieldless, {}, 3));
}

TEST(GameReview, ValuesAreCellsAndADecidedGameItsMargin) {
    const struct {
        int value;
        double cells;
    } cases[] = {
        {0, 0.0},
        {10, 2.5},
        {-7, -1.75},
        {deep::kDecided + 4 * 12, 12.0},
        {-deep::kDecided - 4 * 3, -3.0},
        {deep::kDecided + 4 * 1845, 1845.0},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(reviewCells(c.value), c.cells) << c.value;
}

TEST(GameReview, AJudgedMoveInWords) {
    const struct {
        int played;
        int best;
        double loss;
        const char *words;
    } cases[] = {
        {4, 2, 34.75, "played 4; 2 was better by 35 cells"},
        {4, 2, 1.25, "played 4; 2 was better by 1 cell"},
        {4, 2, 0.25, "played 4; 2 was better by less than a cell"},
        {4, 4, 0.0, "played 4, the best"},
        {4, 2, 0.0, "played 4, the best"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(judgedWords({{"played", c.played}, {"best", c.best}, {"loss", c.loss}}), c.words);
}

}  // namespace
}  // namespace arena
