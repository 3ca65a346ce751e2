/*
 * Gathers game results into one tally per player name and turns the tallies into a ranked table.
 * Each game added updates the tallies of both seats. The table works out means, medians and
 * ratings afresh from the tallies and leaves them as they are, so more games can be added after
 * it.
 */
#include "standings.h"

#include <algorithm>

namespace arena {

namespace {

// Sorts its own copy, so the caller's times keep their order; 1, 2, 4 and 10 give 3.
double median(std::vector<double> values) {
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    if (values.size() % 2 == 1)
        return values[middle];
    return (values[middle - 1] + values[middle]) / 2.0;
}

}  // namespace

void Standings::add(const GameResult &game) {
    ++gameCount;
    const int winner = game.winner();
    for (int team = 0; team < 2; ++team) {
        const TeamResult &own = game.teams[team];
        const TeamResult &other = game.teams[1 - team];
        auto [entry, added] = tallies.try_emplace(own.player);
        Tally &tally = entry->second;
        // The lowest index seen stands, whatever the order of games; `added` lets the first one
        // in, since a new tally's 0 is not yet an index.
        if (added || own.playerIndex < tally.playerIndex)
            tally.playerIndex = own.playerIndex;
        ++tally.games;
        if (winner == team) {
            ++tally.wins;
            ++tally.winsAgainst[other.player];
        } else if (winner < 0) {
            ++tally.draws;
            ++tally.drawsAgainst[other.player];
        }
        tally.scoreSum += own.score;
        tally.marginSum += own.score - other.score;
        // A timeout is counted here alone, never among the failures as well.
        if (own.verdict == Verdict::TimedOut)
            ++tally.timeouts;
        else if (isFailure(own.verdict))
            ++tally.failures;
        tally.moveMs.insert(tally.moveMs.end(), own.moveMs.begin(), own.moveMs.end());
    }
}

std::vector<PlayerStanding> Standings::table() const {
    std::vector<PlayerStanding> rows;
    std::map<std::string, int> rowOf;
    for (const auto &[player, tally] : tallies) {
        PlayerStanding row;
        row.player = player;
        row.playerIndex = tally.playerIndex;
        row.games = tally.games;
        row.wins = tally.wins;
        row.draws = tally.draws;
        row.losses = tally.games - tally.wins - tally.draws;
        // The divisor is at least 1, as add() makes a tally only along with its first game.
        row.meanScore = static_cast<double>(tally.scoreSum) / tally.games;
        row.meanMargin = static_cast<double>(tally.marginSum) / tally.games;
        row.timeouts = tally.timeouts;
        row.failures = tally.failures;
        row.moves = static_cast<int>(tally.moveMs.size());
        row.medianMoveMs = median(tally.moveMs);
        row.worstMoveMs = tally.moveMs.empty()
                              ? 0.0
                              : *std::max_element(tally.moveMs.begin(), tally.moveMs.end());
        rowOf[player] = static_cast<int>(rows.size());
        rows.push_back(row);
    }

    // Each game is seen from both sides, so wins are counted from the
    // winner's tally and draws from both.
    PairResults results(static_cast<int>(rows.size()));
    for (const auto &[player, tally] : tallies) {
        for (const auto &[other, wins] : tally.winsAgainst)
            results.addWins(rowOf[player], rowOf[other], wins);
        // Both players' tallies hold the same draw, so it is taken only from the name that sorts
        // first and enters once.
        for (const auto &[other, draws] : tally.drawsAgainst)
            if (player < other)
                results.addDraws(rowOf[player], rowOf[other], draws);
    }
    // Ratings come back by row number, so they must be copied before the sort moves the rows.
    const std::vector<Rating> ratings = fitRatings(results);
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].rating = ratings[i];

    std::sort(rows.begin(), rows.end(), [](const PlayerStanding &a, const PlayerStanding &b) {
        // Doubled points keep half points whole: 3 wins and 1 draw give 7.
        const int pointsA = 2 * a.wins + a.draws;
        const int pointsB = 2 * b.wins + b.draws;
        if (pointsA != pointsB)
            return pointsA > pointsB;
        if (a.playerIndex != b.playerIndex)
            return a.playerIndex < b.playerIndex;
        // Names are unique among the rows, so no two rows tie and the order is fixed.
        return a.player < b.player;
    });
    return rows;
}

}  // namespace arena
