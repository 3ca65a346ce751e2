/*
 * Turns win and draw counts into ratings with intervals. The counts are gathered first, per pair
 * of players; the fit then iterates strengths until they settle, builds the information matrix at
 * those strengths and inverts it for the variances. Strengths are positive ratios throughout, and
 * only the last step takes their logarithms and scales them to Elo.
 */
#include "arena/results/ratings.h"

#include <cmath>

namespace arena {

namespace {

// Turns a natural logarithm of strength into Elo: a strength ratio of 10 gives 400 points.
constexpr double kEloPerNat = 400.0 / 2.302585092994046;  // 400 / ln 10
constexpr double kZ95 = 1.959963984540054;
constexpr int kMaxIterations = 100000;
constexpr double kTolerance = 1e-12;

using Matrix = std::vector<std::vector<double>>;

// Gauss-Jordan with partial pivoting; the information matrix is positive
// definite thanks to the virtual games, so a pivot is never zero.
Matrix inverse(Matrix a) {
    const std::size_t n = a.size();
    Matrix inv(n, std::vector<double>(n, 0.0));
    for (std::size_t i = 0; i < n; ++i)
        inv[i][i] = 1.0;
    for (std::size_t column = 0; column < n; ++column) {
        std::size_t pivot = column;
        for (std::size_t row = column + 1; row < n; ++row)
            if (std::fabs(a[row][column]) > std::fabs(a[pivot][column]))
                pivot = row;
        // Every row operation is done on both matrices, so that inv has become the inverse by the
        // time that `a` is reduced to the identity.
        std::swap(a[column], a[pivot]);
        std::swap(inv[column], inv[pivot]);
        const double scale = a[column][column];
        for (std::size_t k = 0; k < n; ++k) {
            a[column][k] /= scale;
            inv[column][k] /= scale;
        }
        for (std::size_t row = 0; row < n; ++row) {
            if (row == column || a[row][column] == 0.0)
                continue;
            // Copied first, because the loop below overwrites a[row][column] when k reaches
            // `column`; `scale` above is a copy for the same reason.
            const double factor = a[row][column];
            for (std::size_t k = 0; k < n; ++k) {
                a[row][k] -= factor * a[column][k];
                inv[row][k] -= factor * inv[column][k];
            }
        }
    }
    return inv;
}

}  // namespace

PairResults::PairResults(int players)
    : players(players), points(players, std::vector<double>(players, 0.0)),
      games(players, std::vector<double>(players, 0.0)) {}

// Only the winner scores, but the meeting is counted in both directions, since the fit reads
// games[i][j] from either player's side and needs it symmetric.
void PairResults::addWins(int winner, int loser, int count) {
    points[winner][loser] += count;
    games[winner][loser] += count;
    games[loser][winner] += count;
}

void PairResults::addDraws(int first, int second, int count) {
    points[first][second] += 0.5 * count;
    points[second][first] += 0.5 * count;
    games[first][second] += count;
    games[second][first] += count;
}

std::vector<Rating> fitRatings(const PairResults &results) {
    const int n = results.players;
    // Strengths; the reference player has strength 1 and meets everyone once.
    std::vector<double> strength(n, 1.0);
    // Starts at one half, the score of the virtual draw. It keeps every player's total above 0, so
    // no strength falls to 0 and its logarithm stays finite.
    std::vector<double> won(n, 0.5);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            won[i] += results.points[i][j];

    for (int iteration = 0; iteration < kMaxIterations; ++iteration) {
        std::vector<double> next(n);
        double change = 0.0;
        // Each new strength is the player's score divided by the sum of games / (own + opponent's
        // strength), all from the previous round's strengths. After one win of A over B the first
        // round has won 1.5 and 0.5 and denominators 1/2 + 1/2 = 1, so the strengths become 1.5
        // and 0.5.
        for (int i = 0; i < n; ++i) {
            double denominator = 1.0 / (strength[i] + 1.0);
            for (int j = 0; j < n; ++j)
                if (j != i && results.games[i][j] > 0.0)
                    denominator += results.games[i][j] / (strength[i] + strength[j]);
            next[i] = won[i] / denominator;
            change = std::fmax(change, std::fabs(std::log(next[i] / strength[i])));
        }
        strength = next;
        if (change < kTolerance)
            break;
    }

    // The information is taken for the logarithms of the strengths: a game adds p * (1 - p), with
    // p the expected score, to the diagonal and takes it from the pair's cell. The virtual game
    // adds to the diagonal alone, which makes the matrix invertible.
    Matrix information(n, std::vector<double>(n, 0.0));
    for (int i = 0; i < n; ++i) {
        information[i][i] += strength[i] / ((strength[i] + 1.0) * (strength[i] + 1.0));
        for (int j = 0; j < n; ++j) {
            if (j == i || results.games[i][j] <= 0.0)
                continue;
            const double sum = strength[i] + strength[j];
            const double term = results.games[i][j] * strength[i] * strength[j] / (sum * sum);
            information[i][i] += term;
            information[i][j] -= term;
        }
    }
    const Matrix covariance = inverse(information);

    // The virtual games pin the scale only loosely, so ratings are shown
    // relative to the players' mean, with the variance of that difference:
    // e' C e for e = (unit vector of i) - (1/n, ..., 1/n).
    double mean = 0.0;
    for (int i = 0; i < n; ++i)
        mean += std::log(strength[i]) / n;
    std::vector<double> rowMean(n, 0.0);
    double totalMean = 0.0;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j)
            rowMean[i] += covariance[i][j] / n;
        totalMean += rowMean[i] / n;
    }
    std::vector<Rating> ratings(n);
    for (int i = 0; i < n; ++i) {
        // rowMean serves for both cross terms because the covariance is symmetric. Rounding could
        // leave a tiny negative number, which sqrt would turn into NaN. A lone player gets c - 2c
        // + c = 0, so a rating of 0 with an interval of no width.
        const double variance = std::fmax(0.0, covariance[i][i] - 2.0 * rowMean[i] + totalMean);
        const double elo = kEloPerNat * (std::log(strength[i]) - mean);
        const double half = kZ95 * kEloPerNat * std::sqrt(variance);
        ratings[i] = {elo, elo - half, elo + half};
    }
    return ratings;
}

}  // namespace arena
