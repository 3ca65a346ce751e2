#pragma once

#include "game_record.h"
#include "ratings.h"

#include <map>
#include <string>
#include <vector>

namespace arena {

// One row of the standings.
struct PlayerStanding {
    std::string player;
    int playerIndex = 0;
    int games = 0;
    int wins = 0;
    int draws = 0;
    int losses = 0;
    double meanScore = 0.0;
    double meanMargin = 0.0;  // own score minus the opponent's, per game
    int timeouts = 0;
    int failures = 0;  // verdicts for which isFailure holds
    int moves = 0;
    double medianMoveMs = 0.0;
    double worstMoveMs = 0.0;
    Rating rating;
};

// Sums up games into standings. Only whole numbers and sets of times are
// kept, so the table does not depend on the order in which games arrive:
// a parallel run, or several shards merged, give the same table.
class Standings {
public:
    void add(const GameResult &game);

    int games() const { return gameCount; }

    // Best first: by points (a win 1, a draw 1/2), then in the players'
    // order on the command line.
    std::vector<PlayerStanding> table() const;

private:
    struct Tally {
        int playerIndex = 0;
        int games = 0;
        int wins = 0;
        int draws = 0;
        long long scoreSum = 0;
        long long marginSum = 0;
        int timeouts = 0;
        int failures = 0;
        std::vector<double> moveMs;
        std::map<std::string, int> winsAgainst;
        std::map<std::string, int> drawsAgainst;
    };

    std::map<std::string, Tally> tallies;
    int gameCount = 0;
};

}  // namespace arena
