// --sprt through the arena program: two equal players, a better one, games
// in flight, and a test that resumes from its results file.
#include "tests/arena/support/arena_run.h"
#include "tests/arena/support/program_dir.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace arena_test;

QJsonObject sprtOf(const Outcome &outcome) {
    return jsonLines(outcome.out).back()["sprt"].toObject();
}

TEST(SprtRun, TwoEqualPlayersAcceptNoDifferenceAfterThirtyPairs) {
    // Every map splits 1-1 between the greedy player and itself, and the
    // LLR after N pairs is -4 N (N + 1) (s(20) - 1/2)^2: the lower bound is
    // crossed at the thirtieth pair.
    const Outcome run = arena({"--json", "--jobs", "1", "--sprt", "0,20", "stupid", "stupid"});
    ASSERT_EQ(run.status, 0) << run.err;
    const QJsonObject summary = jsonLines(run.out).back();
    EXPECT_EQ(summary["games"].toInt(), 60);
    EXPECT_EQ(summary["planned"].toInt(), 100000);
    const QJsonObject sprt = sprtOf(run);
    EXPECT_EQ(sprt["decision"].toString(), "H0");
    EXPECT_EQ(sprt["pairs"].toInt(), 30);
    EXPECT_EQ(sprt["player"].toString(), "stupid");
    EXPECT_EQ(sprt["opponent"].toString(), "stupid#2");
    const double s1 = 1.0 / (1.0 + std::pow(10.0, -20.0 / 400.0));
    EXPECT_NEAR(sprt["llr"].toDouble(), -4.0 * 30 * 31 * (s1 - 0.5) * (s1 - 0.5), 0.001);
    EXPECT_NEAR(sprt["lower"].toDouble(), std::log(0.05 / 0.95), 0.001);
    EXPECT_EQ(sprt["llr_history"].toArray().size(), 30);
    for (const QJsonValue &meeting : summary["head_to_head"].toArray())
        EXPECT_EQ(meeting["pairs"].toArray(), (QJsonArray{0, 0, 30, 0, 0}));

    const Outcome table = arena({"--jobs", "1", "--sprt", "0,20", "stupid", "stupid"});
    ASSERT_EQ(table.status, 0) << table.err;
    EXPECT_NE(table.out.find("\nSPRT [0, 20]: H0 accepted (LLR -3.08 <= -2.94) after 30 pairs\n"),
              std::string::npos)
        << table.out;
}

TEST(SprtRun, ABetterPlayerIsAcceptedAndGamesInFlightCount) {
    ProgramDir dir;
    const std::string neighbour = dir.script("neighbour", neighbourScript());
    const Outcome run = arena({"--json", "--jobs", "4", "--sprt", "0,20", "--sprt-alpha", "0.1",
                               "--sprt-beta", "0.2", "stupid", neighbour});
    ASSERT_EQ(run.status, 0) << run.err;
    const QJsonObject sprt = sprtOf(run);
    EXPECT_EQ(sprt["decision"].toString(), "H1");
    EXPECT_NEAR(sprt["upper"].toDouble(), std::log(0.8 / 0.1), 0.001);
    EXPECT_DOUBLE_EQ(sprt["alpha"].toDouble(), 0.1);
    // The games that were being played when the bound was crossed ended and
    // count: no line is lost, each pair counted once in the history.
    const int games = jsonLines(run.out).back()["games"].toInt();
    EXPECT_EQ(static_cast<int>(gameLinesOf(run.out).size()), games);
    EXPECT_GE(2 * sprt["pairs"].toInt(), games - 4);
    EXPECT_EQ(sprt["llr_history"].toArray().size(), sprt["pairs"].toInt());
    EXPECT_LT(games, 40) << "it stopped early";
}

TEST(SprtRun, ATestWithoutDecisionSaysSo) {
    const Outcome table = arena({"--games", "10", "--sprt", "-5,5", "stupid", "stupid"});
    ASSERT_EQ(table.status, 0) << table.err;
    EXPECT_NE(table.out.find("\nSPRT [-5, 5]: no decision (LLR 0.00, bounds -2.94 and 2.94) "
                             "after 5 pairs\n"),
              std::string::npos)
        << table.out;
}

TEST(SprtRun, ResumesFromItsResultsFileWhereItStopped) {
    ProgramDir dir;
    const std::vector<std::string> test = {
        "--json", "--jobs", "1",      "--results", dir.path("results.jsonl"),
        "--sprt", "0,20",   "stupid", "stupid"};
    const Outcome whole = arena(test);
    ASSERT_EQ(whole.status, 0) << whole.err;
    // The run stopped after ten pairs.
    const std::vector<std::string> lines = gameLinesOf(readBytes(dir.path("results.jsonl")));
    ASSERT_EQ(lines.size(), 60u);
    dir.write("results.jsonl", joined({lines.begin(), lines.begin() + 20}));

    const Outcome resumed = arena(test);
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_EQ(gameLinesOf(resumed.out).size(), 40u);
    EXPECT_EQ(sprtOf(resumed), sprtOf(whole));

    const Outcome again = arena(test);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(gameLinesOf(again.out).size(), 0u) << "decided: nothing more to play";
    EXPECT_EQ(sprtOf(again), sprtOf(whole));
}

}  // namespace
