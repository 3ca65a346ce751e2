#pragma once

#include <QJsonObject>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace arena {

// How the map pairs of two players went: counts[i] maps, each played once
// from each seat, on which the first player scored i/2 points over the two
// games (a win 1, a draw 1/2), i from 0 to 4.
struct Pentanomial {
    std::array<long long, 5> counts{};

    long long pairs() const;
    // The same pairs from the other player's side.
    Pentanomial mirrored() const;
    // "3-10-60-12-15"
    std::string text() const;
};

// The logistic Elo difference of the first player over the second, and its
// 95% interval, from the pair outcomes; each is missing where it is
// infinite (its score, per game, is 0 or 1), or without pairs.
struct PairElo {
    std::optional<double> elo;
    std::optional<double> low;
    std::optional<double> high;
    double score = 0.5;  // the mean score of a game, and the bounds of its interval
    double lowScore = 0.5;
    double highScore = 0.5;
};
PairElo pairElo(const Pentanomial &pairs);

// The expected score of one game (a win 1, a draw 1/2) at a logistic Elo
// difference of `elo`.
double eloScore(double elo);

// A sequential test of H0: Elo(A - B) = elo0 against H1: Elo(A - B) = elo1,
// with error rates alpha (accepting H1 when H0 holds) and beta.
struct SprtSettings {
    double elo0 = 0.0;
    double elo1 = 0.0;
    double alpha = 0.05;
    double beta = 0.05;
};

// The log-likelihood ratio of H1 over H0 after the pairs counted (see
// sprt.cpp for how it is made).
double sprtLlr(const Pentanomial &pairs, double elo0, double elo1);

enum class SprtDecision { None, H0, H1 };

// An SPRT as the map pairs of A and B come in: the LLR after each pair,
// and the decision at the first pair whose LLR reached a bound. Games that
// were still being played then count in the LLR, not in the decision.
class SprtTest {
public:
    explicit SprtTest(const SprtSettings &settings);

    // Called with A's pentanomial whenever a pair of A and B has completed.
    void update(const Pentanomial &pairs);

    SprtDecision decision() const { return decided; }
    double llr() const { return current; }
    long long pairs() const { return counted; }
    // log(beta / (1 - alpha)) and log((1 - beta) / alpha).
    double lower() const;
    double upper() const;

    // The summary's "sprt" object.
    QJsonObject summary(const std::string &player, const std::string &opponent) const;
    // The table's line (sprtLine).
    std::string line() const;
    // "LLR 1.23 [-2.94, 2.94]", for the progress bar.
    std::string progress() const;

private:
    SprtSettings settings;
    SprtDecision decided = SprtDecision::None;
    double current = 0.0;
    long long counted = 0;
    std::vector<double> history;
};

// The table's line of an SPRT from its summary object:
// "SPRT [0, 20]: H1 accepted (LLR 2.96 >= 2.94) after 212 pairs".
std::string sprtLine(const QJsonObject &sprt);

}  // namespace arena
