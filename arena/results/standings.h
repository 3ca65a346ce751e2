#pragma once

#include "arena/results/game_identity.h"
#include "arena/results/game_result.h"
#include "arena/results/move_times.h"
#include "arena/results/ratings.h"
#include "arena/results/sprt.h"

#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace arena {

using tincta::kVerdictCount;

// One row of the standings.
struct PlayerStanding {
    std::string player;
    int playerIndex = 0;
    int games = 0;
    int wins = 0;
    int draws = 0;
    int losses = 0;
    double meanScore = 0.0;
    double meanMargin = 0.0;       // own score minus the opponent's, per game
    int outs[kVerdictCount] = {};  // games that the player left for each verdict
    int failures = 0;              // verdicts for which isFailure holds
    long long moves = 0;
    double medianMoveMs = 0.0;  // to MoveTimes' resolution
    double worstMoveMs = 0.0;
    Rating rating;

    int out(Verdict verdict) const { return outs[static_cast<int>(verdict)]; }
};

// How one player fared against one other, from its own side.
struct Meeting {
    std::string player;
    std::string opponent;
    int games = 0;
    int wins = 0;
    int draws = 0;
    int losses = 0;
    Pentanomial pairs;  // the map pairs they played from both seats, from `player`'s side
};

// Sums up games into standings. Only whole numbers and histograms of times
// are kept, so the table does not depend on the order in which games
// arrive (a parallel run, or several shards merged, give the same table),
// and the memory taken does not grow with the number of games.
class Standings {
public:
    void add(const GameResult &game);

    int games() const { return gameCount; }

    // Best first: by rating (to a tenth), then by points (a win 1, a draw
    // 1/2), then in the players' order on the command line.
    std::vector<PlayerStanding> table() const;

    // Every pair of players that met, in the order of `rows` for both.
    std::vector<Meeting> meetings(const std::vector<PlayerStanding> &rows) const;

    // The map pairs of `player` and `opponent` that were played from both
    // seats, from `player`'s side. The two games of a pair are matched by
    // their keys, in whatever order they come.
    Pentanomial pairsOf(const std::string &player, const std::string &opponent) const;
    // The first seat's (team 0's) share of the games that were not drawn;
    // nothing without such games.
    std::optional<double> firstSeatShare() const;
    long long decisiveGames() const { return decisive; }

private:
    struct Tally {
        int playerIndex = 0;
        int games = 0;
        int wins = 0;
        int draws = 0;
        long long scoreSum = 0;
        long long marginSum = 0;
        int outs[kVerdictCount] = {};
        MoveTimes moveTimes;
        std::map<std::string, int> gamesAgainst;
        std::map<std::string, int> winsAgainst;
        std::map<std::string, int> drawsAgainst;
    };

    std::map<std::string, Tally> tallies;
    int gameCount = 0;

    // Paired statistics. A game whose partner on the same map, seats
    // swapped, has not come yet waits in `halfPairs`, as little as the
    // seat-0 player's half-points and which seat order it had.
    struct HalfPair {
        int order = 0;
        int seat0HalfPoints = 0;
    };
    void addToPairs(const GameResult &game);
    std::unordered_map<GameKey, HalfPair, GameKeyHash> halfPairs;
    // By the two names in order, from the first one's side.
    std::map<std::pair<std::string, std::string>, Pentanomial> pentanomials;
    long long decisive = 0;
    long long firstSeatWins = 0;
};

}  // namespace arena
