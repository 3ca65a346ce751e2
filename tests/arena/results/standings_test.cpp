#include "arena/results/standings.h"
#include "arena/results/standings_table.h"
#include "arena/results/summary.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <utility>

namespace arena {
namespace {

// A team of a game; one that covered the field and took no time unless
// said otherwise.
struct Side {
    Side(std::string player, int index, int score, Verdict verdict = Verdict::FieldCovered,
         std::vector<double> ms = {})
        : player(std::move(player)), index(index), score(score), verdict(verdict),
          ms(std::move(ms)) {}
    std::string player;
    int index;
    int score;
    Verdict verdict;
    std::vector<double> ms;
};

GameResult game(int index, const Side &team0, const Side &team1) {
    GameResult result;
    result.index = index;
    result.seed = 1;
    const Side *sides[2] = {&team0, &team1};
    for (int team = 0; team < 2; ++team) {
        result.teams[team].player = sides[team]->player;
        result.teams[team].playerIndex = sides[team]->index;
        result.teams[team].score = sides[team]->score;
        result.teams[team].verdict = sides[team]->verdict;
        result.teams[team].moveMs = sides[team]->ms;
    }
    return result;
}

// Three players, every way a game can end for a team.
std::vector<GameResult> games() {
    return {
        game(0, {"a", 0, 900, Verdict::FieldCovered, {1, 5}},
             {"b", 1, 945, Verdict::FieldCovered, {2}}),
        game(1, {"b", 1, 100, Verdict::TimedOut, {3000}},
             {"a", 0, 1700, Verdict::EqualPairs, {3, 4}}),
        game(2, {"a", 0, 600, Verdict::EqualPairs, {2}}, {"c", 2, 600, Verdict::EqualPairs, {}}),
        game(3, {"c", 2, 1, Verdict::CornerColour, {}}, {"b", 1, 1800, Verdict::FieldCovered, {1}}),
        game(4, {"c", 2, 2, Verdict::NotStarted, {}}, {"b", 1, 3, Verdict::NoAnswer, {7}}),
    };
}

Standings standingsOf(const std::vector<GameResult> &list) {
    Standings standings;
    for (const GameResult &g : list)
        standings.add(g);
    return standings;
}

// The players of the standings' table, best first.
std::vector<std::string> ranking(const Standings &standings) {
    std::vector<std::string> players;
    for (const PlayerStanding &r : standings.table())
        players.push_back(r.player);
    return players;
}

const PlayerStanding &row(const std::vector<PlayerStanding> &table, const std::string &player) {
    return *std::find_if(table.begin(), table.end(),
                         [&](const PlayerStanding &r) { return r.player == player; });
}

TEST(Standings, CountsResultsVerdictsAndTimesPerPlayer) {
    const Standings standings = standingsOf(games());
    const std::vector<PlayerStanding> table = standings.table();
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(standings.games(), 5);

    const PlayerStanding &a = row(table, "a");
    EXPECT_EQ((std::vector<int>{a.games, a.wins, a.draws, a.losses}),
              (std::vector<int>{3, 1, 1, 1}));
    EXPECT_DOUBLE_EQ(a.meanScore, (900.0 + 1700 + 600) / 3);
    EXPECT_DOUBLE_EQ(a.meanMargin, (-45.0 + 1600 + 0) / 3);
    EXPECT_EQ(a.out(Verdict::TimedOut), 0);
    EXPECT_EQ(a.failures, 0);
    EXPECT_EQ(a.moves, 5);
    EXPECT_NEAR(a.medianMoveMs, 3.0, 3.0 * 0.0005);  // the histogram's resolution
    EXPECT_DOUBLE_EQ(a.worstMoveMs, 5.0);

    const PlayerStanding &b = row(table, "b");
    EXPECT_EQ((std::vector<int>{b.games, b.wins, b.draws, b.losses}),
              (std::vector<int>{4, 3, 0, 1}));
    EXPECT_EQ(b.failures, 1);                        // no answer
    EXPECT_NEAR(b.medianMoveMs, 4.5, 7.0 * 0.0005);  // of 1, 2, 7, 3000
    EXPECT_DOUBLE_EQ(b.worstMoveMs, 3000.0);

    const PlayerStanding &c = row(table, "c");
    EXPECT_EQ((std::vector<int>{c.games, c.wins, c.draws, c.losses}),
              (std::vector<int>{3, 0, 1, 2}));
    EXPECT_EQ(c.failures, 2);  // corner colour, not started
    EXPECT_EQ(c.out(Verdict::CornerColour), 1);
    EXPECT_EQ(c.out(Verdict::NotStarted), 1);
    EXPECT_EQ(c.out(Verdict::EqualPairs), 1);
    EXPECT_EQ(b.out(Verdict::TimedOut), 1);
    EXPECT_EQ(b.out(Verdict::NoAnswer), 1);
    EXPECT_EQ(b.out(Verdict::BadColour), 0);
    EXPECT_EQ(c.moves, 0);
    EXPECT_DOUBLE_EQ(c.worstMoveMs, 0.0);

    // Best first by rating; the points agree here.
    EXPECT_EQ(table[0].player, "b");
    EXPECT_EQ(table[1].player, "a");
    EXPECT_EQ(table[2].player, "c");
    EXPECT_GT(table[0].rating.elo, table[2].rating.elo);
}

TEST(Standings, DoNotDependOnTheOrderOfTheGames) {
    std::vector<GameResult> list = games();
    const Standings forward = standingsOf(list);
    std::reverse(list.begin(), list.end());
    std::swap(list[1], list[3]);
    const Standings shuffled = standingsOf(list);
    EXPECT_EQ(summaryObject(forward, 5, false, {}, 0), summaryObject(shuffled, 5, false, {}, 0));
    EXPECT_EQ(standingsTable(forward), standingsTable(shuffled));
}

TEST(Standings, RankByRatingBeforePoints) {
    // As a merge of two runs of unequal length has it: a won 4 of its 6
    // games, against the weakest; b won its only 2, against a.
    Standings standings;
    for (int k = 0; k < 4; ++k)
        standings.add(game(k, {"a", 0, 900}, {"c", 2, 800}));
    for (int k = 4; k < 6; ++k)
        standings.add(game(k, {"b", 1, 900}, {"a", 0, 800}));
    const std::vector<PlayerStanding> table = standings.table();
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[0].player, "b");
    EXPECT_EQ(table[1].player, "a");
    EXPECT_EQ(table[2].player, "c");
    EXPECT_GT(table[1].wins, table[0].wins) << "a has the more points";
    EXPECT_GT(table[0].rating.elo, table[1].rating.elo + 50);
}

TEST(Standings, EqualRatingsRankByPoints) {
    // Two players who never met and drew their only game against a third
    // have one rating; the one with two draws more comes first.
    const Standings apart = standingsOf(
        {game(0, {"x", 0, 900}, {"mid", 2, 900}), game(1, {"y", 1, 900}, {"mid", 2, 900})});
    EXPECT_EQ(ranking(apart), (std::vector<std::string>{"mid", "x", "y"}));
}

TEST(Standings, EqualPointsKeepTheCommandLineOrder) {
    const Standings standings = standingsOf({game(0, {"late", 1, 900}, {"early", 0, 945}),
                                             game(1, {"early", 0, 900}, {"late", 1, 945})});
    EXPECT_EQ(ranking(standings), (std::vector<std::string>{"early", "late"}));
}

TEST(Standings, MeetingsCountEachPairFromBothSides) {
    const Standings standings = standingsOf(games());
    const std::vector<PlayerStanding> rows = standings.table();  // b, a, c
    std::vector<std::vector<int>> seen;
    for (const Meeting &m : standings.meetings(rows))
        seen.push_back({m.player[0], m.opponent[0], m.games, m.wins, m.draws, m.losses});
    const std::vector<std::vector<int>> expected = {{'b', 'a', 2, 1, 0, 1}, {'b', 'c', 2, 2, 0, 0},
                                                    {'a', 'b', 2, 1, 0, 1}, {'a', 'c', 1, 0, 1, 0},
                                                    {'c', 'b', 2, 0, 0, 2}, {'c', 'a', 1, 0, 1, 0}};
    EXPECT_EQ(seen, expected);
}

TEST(Standings, TheTableShowsEveryColumn) {
    const Standings standings = standingsOf(games());
    const std::string table = standingsTable(standings);
    EXPECT_EQ(table.rfind("5 games\n", 0), 0u) << table;
    for (const char *column :
         {"player", "points", "games", "wins", "draws", "losses", "mean score", "mean margin",
          "bad-colour", "corner-colour", "not-started", "timed-out", "no-answer", "median ms",
          "worst ms", "rating", "95% interval"})
        EXPECT_NE(table.find(column), std::string::npos) << column;
    // b: 4 games, 3 wins, 0 draws, 1 loss; then the head to head, b's row
    // against b, a and c.
    EXPECT_NE(table.find("1  b  "), std::string::npos) << table;
    const std::size_t headToHead = table.find("head to head");
    ASSERT_NE(headToHead, std::string::npos) << table;
    EXPECT_NE(table.find("\nb      -  1-0-1  2-0-0\n", headToHead), std::string::npos) << table;
}

TEST(Standings, FlagPlayersWhoseWorstMoveTookMoreThanHalfTheMoveLimit) {
    const Standings standings = standingsOf(games());
    // b's worst move took 3000 ms, a's 5 ms.
    struct Case {
        int limit;
        std::vector<std::string> near;
    };
    for (const Case &c : {Case{6001, {}}, Case{5999, {"b"}}, Case{9, {"a", "b"}}, Case{0, {}}}) {
        SCOPED_TRACE(c.limit);
        const QJsonObject summary = summaryObject(standings, 5, false, QJsonObject(), c.limit);
        std::vector<std::string> flagged;
        for (const QJsonValue &player : summary["near_limit"].toArray())
            flagged.push_back(player["player"].toString().toStdString());
        std::sort(flagged.begin(), flagged.end());
        EXPECT_EQ(flagged, c.near);
        EXPECT_EQ(summary.contains("near_limit"), c.limit > 0);
        const std::string table = standingsTable(standings, c.limit);
        EXPECT_EQ(table.find("near the limit: b") != std::string::npos,
                  std::count(c.near.begin(), c.near.end(), "b") > 0)
            << table;
    }
    const QJsonArray near = summaryObject(standings, 5, false, {}, 5999)["near_limit"].toArray();
    ASSERT_EQ(near.size(), 1);
    EXPECT_EQ(near[0].toObject(), (QJsonObject{{"player", "b"},
                                               {"median_move_ms", near[0]["median_move_ms"]},
                                               {"worst_move_ms", 3000.0},
                                               {"move_limit_ms", 5999}}));
    EXPECT_NE(standingsTable(standings, 5999)
                  .find("\nnear the limit: b's worst move took 3000.000 ms of the 5999 ms move "
                        "limit (median 4.5"),
              std::string::npos);
}

// x and y on four maps: a pair split 1-1, one that x won twice, one of a
// draw and a loss for x, and a map whose second game has not come. The
// pairs are found in whatever order their games come.
std::vector<GameResult> pairedGames() {
    const auto on = [](std::uint32_t seed, const Side &team0, const Side &team1) {
        GameResult result = game(0, team0, team1);
        result.seed = seed;
        return result;
    };
    return {
        on(10, {"x", 0, 950}, {"y", 1, 895}),   // x wins from seat 0
        on(11, {"y", 1, 100}, {"x", 0, 1745}),  // x wins from seat 1
        on(12, {"x", 0, 900}, {"y", 1, 900}),   // a draw
        on(13, {"y", 1, 990}, {"x", 0, 855}),   // half a pair: y wins
        on(10, {"y", 1, 960}, {"x", 0, 885}),   // y wins from seat 0
        on(12, {"y", 1, 1000}, {"x", 0, 845}),  // y wins from seat 0
        on(11, {"x", 0, 1800}, {"y", 1, 45}),   // x wins from seat 0
    };
}

TEST(Standings, MapPairsCountAsPentanomialsFromEachSide) {
    for (const bool reversed : {false, true}) {
        std::vector<GameResult> list = pairedGames();
        if (reversed)
            std::reverse(list.begin(), list.end());
        const Standings standings = standingsOf(list);
        // x: 1 point on map 10, 2 on map 11, 1/2 on map 12.
        EXPECT_EQ(standings.pairsOf("x", "y").counts, (std::array<long long, 5>{0, 1, 1, 0, 1}));
        EXPECT_EQ(standings.pairsOf("y", "x").counts, (std::array<long long, 5>{1, 0, 1, 1, 0}));
        EXPECT_EQ(standings.pairsOf("x", "z").pairs(), 0);
        // Six of seven games decided, five of them by the first seat.
        ASSERT_TRUE(standings.firstSeatShare());
        EXPECT_DOUBLE_EQ(*standings.firstSeatShare(), 5.0 / 6.0);

        const QJsonObject summary = summaryObject(standings, 7, false, {}, 0);
        EXPECT_DOUBLE_EQ(summary["first_seat_wins"].toDouble(), 0.8333);
        const QJsonArray meetings = summary["head_to_head"].toArray();
        ASSERT_EQ(meetings.size(), 2);
        for (const QJsonValue &meeting : meetings) {
            const bool fromX = meeting["player"].toString() == "x";
            EXPECT_EQ(meeting["pairs"].toArray(),
                      fromX ? (QJsonArray{0, 1, 1, 0, 1}) : (QJsonArray{1, 0, 1, 1, 0}));
            // A mean score of 7/12 a game for x; 400 log10(7/5) Elo.
            EXPECT_DOUBLE_EQ(meeting["pair_elo"].toDouble(), fromX ? 58.5 : -58.5);
            EXPECT_TRUE(meeting["pair_elo_low"].isDouble());
            EXPECT_TRUE(meeting["pair_elo_high"].isDouble());
        }
        EXPECT_NE(standingsTable(standings).find("x  y  pairs 0-1-1-0-1  Elo +58  ["),
                  std::string::npos)
            << standingsTable(standings);
    }
}

TEST(Standings, WithoutPairsOrDecisiveGamesThePairedKeysAreNull) {
    Standings standings;
    standings.add(pairedGames()[2]);  // a draw, alone on its map
    const QJsonObject summary = summaryObject(standings, 1, false, {}, 0);
    EXPECT_TRUE(summary["first_seat_wins"].isNull());
    const QJsonObject meeting = summary["head_to_head"].toArray()[0].toObject();
    EXPECT_EQ(meeting["pairs"].toArray(), (QJsonArray{0, 0, 0, 0, 0}));
    for (const char *key : {"pair_elo", "pair_elo_low", "pair_elo_high"})
        EXPECT_TRUE(meeting[key].isNull()) << key;
    EXPECT_EQ(standingsTable(standings).find("map pairs"), std::string::npos);
}

}  // namespace
}  // namespace arena
