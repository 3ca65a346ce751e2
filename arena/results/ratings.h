#pragma once

#include <vector>

namespace arena {

// A player's rating on the Elo scale and its 95% interval.
struct Rating {
    double elo = 0.0;
    double low = 0.0;
    double high = 0.0;
};

// Results between players, counted per ordered pair: points[i][j] is what
// i scored against j (a win 1, a draw 1/2), games[i][j] how often they met.
struct PairResults {
    explicit PairResults(int players);
    void addWins(int winner, int loser, int count);
    void addDraws(int first, int second, int count);

    int players;
    std::vector<std::vector<double>> points;
    std::vector<std::vector<double>> games;
};

// Bradley-Terry strengths fitted by minorise-maximise iterations. Every
// player also draws one virtual game against a reference player, which
// keeps the fit finite when a player wins or loses every game. Ratings are
// relative to the players' mean; the interval is 1.96 standard errors from
// the inverse of the Fisher information.
std::vector<Rating> fitRatings(const PairResults &results);

}  // namespace arena
