/*
 * Checks the fitting of Elo ratings with their intervals to the wins and draws between pairs of
 * players. Results are collected in PairResults by player number, and fitRatings returns one
 * rating per player in that order. The tests use results whose ratings are known by symmetry, by
 * formula or by order.
 */
#include "arena/results/ratings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace arena {
namespace {

TEST(Ratings, EvenResultsGiveEqualRatingsAroundZero) {
    PairResults results(3);
    // Each pairing is balanced, by equal wins or by draws alone, so nobody may come out ahead.
    results.addWins(0, 1, 3);
    results.addWins(1, 0, 3);
    results.addDraws(1, 2, 4);
    results.addWins(0, 2, 2);
    results.addWins(2, 0, 2);
    for (const Rating &rating : fitRatings(results)) {
        EXPECT_NEAR(rating.elo, 0.0, 1e-6);
        EXPECT_LT(rating.low, 0.0);
        EXPECT_GT(rating.high, 0.0);
        EXPECT_NEAR(rating.high - rating.elo, rating.elo - rating.low, 1e-6);
    }
}

TEST(Ratings, ThePairProbabilityMatchesTheScoreShare) {
    // With many games the virtual draws hardly matter: a player who scores
    // 3/4 against another is about 400 log10(3) Elo ahead.
    PairResults results(2);
    // 3000 wins in 4000 games are odds of 3 to 1, about 191 Elo.
    results.addWins(0, 1, 3000);
    results.addWins(1, 0, 1000);
    const std::vector<Rating> ratings = fitRatings(results);
    EXPECT_NEAR(ratings[0].elo - ratings[1].elo, 400.0 * std::log10(3.0), 1.0);
    // More games, narrower intervals.
    EXPECT_LT(ratings[0].high - ratings[0].low, 60.0);
}

TEST(Ratings, APerfectRecordStaysFiniteAndOrdered) {
    PairResults results(3);
    // Player 0 has no loss and player 2 no win. Without the virtual draws the best fit would push
    // their ratings apart without bound.
    results.addWins(0, 1, 10);
    results.addWins(0, 2, 10);
    results.addWins(1, 2, 10);
    const std::vector<Rating> ratings = fitRatings(results);
    for (const Rating &rating : ratings) {
        EXPECT_TRUE(std::isfinite(rating.elo));
        EXPECT_TRUE(std::isfinite(rating.low));
        EXPECT_TRUE(std::isfinite(rating.high));
        EXPECT_LT(rating.low, rating.elo);
        EXPECT_GT(rating.high, rating.elo);
    }
    EXPECT_GT(ratings[0].elo, ratings[1].elo);
    EXPECT_GT(ratings[1].elo, ratings[2].elo);
}

TEST(Ratings, FewerGamesGiveWiderIntervals) {
    PairResults few(2);
    few.addWins(0, 1, 2);
    few.addWins(1, 0, 2);
    PairResults many(2);
    many.addWins(0, 1, 200);
    many.addWins(1, 0, 200);
    const double narrow = fitRatings(many)[0].high - fitRatings(many)[0].low;
    const double wide = fitRatings(few)[0].high - fitRatings(few)[0].low;
    // A hundred times the games would narrow an interval about tenfold by the square root rule;
    // the test asks for threefold, as the virtual draws weigh more among four games than among
    // 400.
    EXPECT_GT(wide, 3.0 * narrow);
}

}  // namespace
}  // namespace arena
