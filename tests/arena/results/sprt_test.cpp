#include "arena/results/sprt.h"

#include "tests/arena/support/program_dir.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace arena {
namespace {

Pentanomial counts(long long n0, long long n1, long long n2, long long n3, long long n4) {
    Pentanomial pairs;
    pairs.counts = {n0, n1, n2, n3, n4};
    return pairs;
}

TEST(Sprt, EveryPairSplitGivesAFiniteLlrThatFavoursNoDifference) {
    // Without spread, only the virtual pair (1/5 at each outcome) gives the
    // variance: 0.125 / (N + 1) around a mean of 1/2. The LLR is then
    // N (s1 - 1/2)(1/2 - s1) / (2 * 0.125 / (N + 1)) = -4 N (N + 1) (s1 - 1/2)^2.
    const double s1 = 1.0 / (1.0 + std::pow(10.0, -20.0 / 400.0));
    for (const long long n : {1LL, 10LL, 30LL, 50000LL}) {
        const double llr = sprtLlr(counts(0, 0, n, 0, 0), 0.0, 20.0);
        EXPECT_TRUE(std::isfinite(llr)) << n;
        EXPECT_NEAR(llr, -4.0 * n * (n + 1) * (s1 - 0.5) * (s1 - 0.5), 1e-9 * n * n) << n;
    }
    EXPECT_EQ(sprtLlr(Pentanomial(), 0.0, 20.0), 0.0) << "no pairs, no evidence";

    // Fed one pair at a time, the test accepts H0 at the first N whose LLR
    // reaches log(0.05 / 0.95): N (N + 1) >= 890.5, so N = 30.
    SprtTest test({0.0, 20.0, 0.05, 0.05});
    for (long long n = 1; n <= 40 && test.decision() == SprtDecision::None; ++n)
        test.update(counts(0, 0, n, 0, 0));
    EXPECT_EQ(test.decision(), SprtDecision::H0);
    EXPECT_EQ(test.pairs(), 30);
}

TEST(Sprt, HypothesesAroundTheMeanGiveNoEvidence) {
    // The sample's mean lies halfway between s(-10) and s(10).
    EXPECT_NEAR(sprtLlr(counts(3, 10, 60, 10, 3), -10.0, 10.0), 0.0, 1e-12);
    // Moving both hypotheses up by the same amount favours the lower one.
    EXPECT_LT(sprtLlr(counts(3, 10, 60, 10, 3), 0.0, 20.0), 0.0);
    EXPECT_GT(sprtLlr(counts(3, 10, 60, 10, 3), -20.0, 0.0), 0.0);
}

TEST(Sprt, BoundsAreWaldsFromTheErrorRates) {
    const SprtTest test({0.0, 5.0, 0.05, 0.1});
    EXPECT_DOUBLE_EQ(test.lower(), std::log(0.1 / 0.95));
    EXPECT_DOUBLE_EQ(test.upper(), std::log(0.9 / 0.05));
}

// The exact generalized SPRT (the most likely pentanomial under each
// hypothesis, found with scipy) agrees with the normal approximation on
// samples of a realistic size: within 0.15 and 5%, where a wrong sign, a
// factor of 2 or the variance of games instead of pairs would be far off.
// (The two part most on skewed or two-humped samples, by up to 0.12.)
TEST(Sprt, AgreesWithTheExactLikelihoodRatioOfTheFiveOutcomes) {
    const std::vector<std::pair<Pentanomial, std::pair<double, double>>> cases = {
        {counts(300, 1200, 2500, 1300, 400), {0.0, 5.0}},
        {counts(30, 120, 250, 130, 40), {0.0, 20.0}},
        {counts(100, 400, 900, 450, 150), {-5.0, 5.0}},
        {counts(50, 100, 200, 100, 50), {0.0, 10.0}},
        {counts(5, 40, 300, 60, 10), {0.0, 20.0}},
        {counts(20, 60, 700, 90, 30), {0.0, 20.0}},
        {counts(200, 100, 50, 100, 300), {-10.0, 10.0}},
    };
    arena_test::ProgramDir dir;
    std::ostringstream input;
    for (const auto &[pairs, elos] : cases) {
        for (long long count : pairs.counts)
            input << count << " ";
        input << elos.first << " " << elos.second << "\n";
    }
    dir.write("cases.txt", input.str());
    const arena_test::Outcome reference = arena_test::run(QStringLiteral("/usr/bin/python3"),
                                                          {GSPRT_REFERENCE, dir.path("cases.txt")});
    ASSERT_EQ(reference.status, 0)
        << "the reference needs Debian's python3-scipy (scripts/packages): " << reference.err;
    std::istringstream lines(reference.out);
    for (const auto &[pairs, elos] : cases) {
        double exact = 0.0;
        ASSERT_TRUE(lines >> exact);
        const double llr = sprtLlr(pairs, elos.first, elos.second);
        EXPECT_NEAR(llr, exact, 0.05 * std::fabs(exact) + 0.15)
            << pairs.text() << " [" << elos.first << ", " << elos.second << "]";
    }
}

// A pentanomial distribution whose mean pair score is `mean`: a fixed shape
// tilted exponentially until its mean is right.
std::discrete_distribution<int> pairsOfMean(double mean) {
    const double shape[5] = {0.05, 0.25, 0.4, 0.25, 0.05};
    const auto tilted = [&](double t) {
        std::vector<double> p(5);
        double total = 0.0;
        for (int i = 0; i < 5; ++i)
            total += p[i] = shape[i] * std::exp(t * i / 4.0);
        for (double &x : p)
            x /= total;
        return p;
    };
    double low = -20.0;
    double high = 20.0;
    for (int step = 0; step < 200; ++step) {
        const double t = (low + high) / 2.0;
        const std::vector<double> p = tilted(t);
        double m = 0.0;
        for (int i = 0; i < 5; ++i)
            m += p[i] * i / 4.0;
        (m < mean ? low : high) = t;
    }
    const std::vector<double> p = tilted(low);
    return std::discrete_distribution<int>(p.begin(), p.end());
}

// How often the test decides wrongly, over many simulated runs.
double wrongDecisions(double trueElo, SprtDecision wrong) {
    std::mt19937_64 random(20240601);
    std::discrete_distribution<int> outcome = pairsOfMean(eloScore(trueElo));
    constexpr int kRuns = 1000;
    int errors = 0;
    for (int run = 0; run < kRuns; ++run) {
        SprtTest test({0.0, 20.0, 0.05, 0.05});
        Pentanomial pairs;
        while (test.decision() == SprtDecision::None && pairs.pairs() < 100000) {
            ++pairs.counts[outcome(random)];
            test.update(pairs);
        }
        errors += test.decision() == wrong;
    }
    return static_cast<double>(errors) / kRuns;
}

// Wald's bounds keep each error rate near the one asked for; a wrong LLR
// (its sign, a factor of 2, the variance of games instead of pairs) moves
// them far off.
TEST(Sprt, DecidesWithTheErrorRatesAskedFor) {
    const double falseH1 = wrongDecisions(0.0, SprtDecision::H1);
    const double falseH0 = wrongDecisions(20.0, SprtDecision::H0);
    EXPECT_GT(falseH1, 0.015);
    EXPECT_LT(falseH1, 0.075);
    EXPECT_GT(falseH0, 0.015);
    EXPECT_LT(falseH0, 0.075);
}

TEST(Sprt, TheDecisionStaysWhenGamesInFlightMoveTheLlrBack) {
    SprtTest test({0.0, 20.0, 0.05, 0.05});
    long long won = 0;
    while (test.decision() == SprtDecision::None && won < 100)
        test.update(counts(0, 0, 0, 0, ++won));
    ASSERT_EQ(test.decision(), SprtDecision::H1) << test.llr();
    const double decidedAt = test.llr();
    EXPECT_GE(decidedAt, test.upper());
    // As many pairs lost, still being played when the bound was crossed.
    test.update(counts(won, 0, 0, 0, won));
    EXPECT_EQ(test.decision(), SprtDecision::H1);
    EXPECT_LT(test.llr(), test.upper());

    const QJsonObject summary = test.summary("a", "b");
    EXPECT_EQ(summary["player"].toString(), "a");
    EXPECT_EQ(summary["opponent"].toString(), "b");
    EXPECT_EQ(summary["decision"].toString(), "H1");
    EXPECT_EQ(summary["pairs"].toInt(), 2 * won);
    const QJsonArray history = summary["llr_history"].toArray();
    ASSERT_EQ(history.size(), won + 1);
    EXPECT_NEAR(history[static_cast<int>(won) - 1].toDouble(), decidedAt, 0.001);
    for (const char *key : {"elo0", "elo1", "alpha", "beta", "llr", "lower", "upper"})
        EXPECT_TRUE(summary[key].isDouble()) << key;
    EXPECT_EQ(
        test.line().rfind("SPRT [0, 20]: H1 accepted at pair " + std::to_string(won) + " (LLR ", 0),
        0u)
        << test.line();
}

TEST(Sprt, TheTableLineSaysTheDecisionAndTheLlr) {
    QJsonObject sprt{{"elo0", 0},      {"elo1", 20},       {"llr", 2.962}, {"lower", -2.944},
                     {"upper", 2.944}, {"decision", "H1"}, {"pairs", 212}};
    EXPECT_EQ(sprtLine(sprt), "SPRT [0, 20]: H1 accepted (LLR 2.96 >= 2.94) after 212 pairs");
    sprt["decision"] = "H0";
    sprt["llr"] = -3.1;
    EXPECT_EQ(sprtLine(sprt), "SPRT [0, 20]: H0 accepted (LLR -3.10 <= -2.94) after 212 pairs");
    sprt["decision"] = "none";
    sprt["llr"] = 1.0;
    sprt["pairs"] = 1;
    EXPECT_EQ(sprtLine(sprt),
              "SPRT [0, 20]: no decision (LLR 1.00, bounds -2.94 and 2.94) after 1 pair");
}

TEST(PairElo, IsTheLogisticEloOfTheMeanPairScoreWithItsInterval) {
    // Every pair won 3/2 to 1/2: a score of 3/4 a game, 400 log10(3) Elo,
    // and no spread.
    const PairElo threeQuarters = pairElo(counts(0, 0, 0, 5, 0));
    ASSERT_TRUE(threeQuarters.elo && threeQuarters.low && threeQuarters.high);
    EXPECT_NEAR(*threeQuarters.elo, 400.0 * std::log10(3.0), 1e-9);
    EXPECT_NEAR(*threeQuarters.low, *threeQuarters.elo, 1e-9);
    EXPECT_NEAR(*threeQuarters.high, *threeQuarters.elo, 1e-9);

    // Scores 1/2 and 1: mean 3/4, variance 1/16, standard error 1/sqrt(32).
    const PairElo spread = pairElo(counts(0, 0, 1, 0, 1));
    const double low = 0.75 - 1.96 / std::sqrt(32.0);
    ASSERT_TRUE(spread.low);
    EXPECT_NEAR(*spread.low, -400.0 * std::log10(1.0 / low - 1.0), 1e-9);
    EXPECT_FALSE(spread.high) << "a score beyond 1 has no Elo";
    EXPECT_GT(spread.highScore, 1.0);

    EXPECT_FALSE(pairElo(counts(0, 0, 0, 0, 3)).elo) << "every pair won";
    EXPECT_FALSE(pairElo(Pentanomial()).elo) << "no pairs";
    EXPECT_NEAR(*pairElo(counts(4, 1, 7, 1, 4)).elo, 0.0, 1e-9);
    EXPECT_NEAR(*pairElo(counts(1, 2, 3, 4, 5)).elo, -*pairElo(counts(5, 4, 3, 2, 1)).elo, 1e-9);
    EXPECT_EQ(counts(1, 2, 3, 4, 5).mirrored().text(), "5-4-3-2-1");
}

}  // namespace
}  // namespace arena
