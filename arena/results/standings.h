#pragma once

#include "game_result.h"
#include "move_times.h"
#include "ratings.h"

#include <map>
#include <string>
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
};

}  // namespace arena
