#include "arena/play/time_left.h"

#include <gtest/gtest.h>

#include <cmath>
#include <queue>
#include <vector>

namespace arena {
namespace {

// A run played on a simulated clock as the pool plays it: `jobs` workers,
// each taking the next game in play order as soon as it is free. A game
// lasts as long as its two players' shares of it, a tenth more or less.
struct Simulation {
    std::vector<double> speeds;  // each player's share of a game, in seconds
    int mapsPerPair;
    int jobs;
};

// The estimate's error relative to the time that was truly left, after
// each tenth of the games has ended (the first to the ninth).
std::vector<double> errorsAtEachTenth(const Simulation &run) {
    const Schedule schedule(static_cast<int>(run.speeds.size()), run.mapsPerPair);
    const PlayOrder order(schedule);
    TimeLeft estimate(order, run.jobs);
    const auto duration = [&](long long position) {
        const ScheduledGame game = schedule.at(position);
        const double noise = 0.9 + 0.2 * std::fmod(position * 0.618034, 1.0);
        return (run.speeds[game.seats[0]] + run.speeds[game.seats[1]]) * noise;
    };

    struct End {
        double time;
        long long position;
        bool operator>(const End &other) const { return time > other.time; }
    };
    std::priority_queue<End, std::vector<End>, std::greater<End>> ends;
    long long next = 0;
    const auto start = [&](double now) {
        const long long position = order.at(next++);
        estimate.started(position, now);
        ends.push({now + duration(position), position});
    };
    for (int job = 0; job < run.jobs && next < order.size(); ++job)
        start(0.0);
    std::vector<std::pair<double, double>> seen;  // (time, estimate) at each end
    while (!ends.empty()) {
        const End end = ends.top();
        ends.pop();
        estimate.ended(end.position, end.time);
        if (next < order.size())
            start(end.time);
        seen.push_back({end.time, estimate.secondsLeft(end.time).value_or(-1.0)});
    }
    const double finish = seen.back().first;
    std::vector<double> errors;
    for (int tenth = 1; tenth < 10; ++tenth) {
        const auto &[time, left] = seen[seen.size() * tenth / 10 - 1];
        errors.push_back((left - (finish - time)) / (finish - time));
    }
    return errors;
}

TEST(TimeLeft, IsWithinAQuarterOfTheTruthOnceATenthOfAMixedRunIsPlayed) {
    const Simulation runs[] = {
        // A round robin whose later pairs are far slower: an interpreted
        // bot, a searching one, a quick one and the greedy player.
        {{0.001, 0.2, 3.0, 12.0}, 10, 2},
        {{0.05, 0.3, 1.0, 4.0, 0.02}, 20, 4},
        {{0.01, 0.02, 0.5, 0.5, 1.0, 2.0, 8.0, 0.1}, 5, 3},
        // A match: one pair only.
        {{0.5, 2.0}, 30, 4},
    };
    for (const Simulation &run : runs) {
        SCOPED_TRACE(std::to_string(run.speeds.size()) + " players, " + std::to_string(run.jobs) +
                     " jobs");
        const std::vector<double> errors = errorsAtEachTenth(run);
        for (std::size_t tenth = 0; tenth < errors.size(); ++tenth)
            EXPECT_LE(std::abs(errors[tenth]), 0.25) << "after " << tenth + 1 << " tenths";
    }
}

TEST(TimeLeft, CountsTheGamesStillRunningAndWaitsForAFinishedGame) {
    const Schedule schedule(3, 1);  // 6 games, 2 for each of 3 pairs
    const PlayOrder order(schedule);
    TimeLeft estimate(order, 2);
    estimate.started(order.at(0), 0.0);
    estimate.started(order.at(1), 0.0);
    EXPECT_FALSE(estimate.secondsLeft(5.0)) << "no game has ended yet";
    estimate.ended(order.at(0), 10.0);
    // One pair's mean of 10 s stands for the third pair; the second one's
    // game has run for 10 s, so it is taken to take 15. The four games to
    // come, 10, 10, 15 and 10 s, go to the job that is free first: one free
    // now, one in 5 s.
    EXPECT_DOUBLE_EQ(*estimate.secondsLeft(10.0), 25.0);
    estimate.ended(order.at(1), 30.0);
    estimate.started(order.at(2), 30.0);
    // Means of 10 and 30 s, and their mean of 20 s for the third pair,
    // whose first game has just started: the jobs are free in 20 s and now;
    // 10, 30 and 20 s to come end after 40 s.
    EXPECT_DOUBLE_EQ(*estimate.secondsLeft(30.0), 40.0);

    // A game that runs longer than its pair's mean so far counts in it: the
    // first game of a match took 10 s, but at 30 s the second has run 30
    // and the third 20, so the pair's games take 20 s, and the fourth too.
    const Schedule match(2, 2);
    const PlayOrder matchOrder(match);
    TimeLeft slow(matchOrder, 2);
    slow.started(matchOrder.at(0), 0.0);
    slow.started(matchOrder.at(1), 0.0);
    slow.ended(matchOrder.at(0), 10.0);
    slow.started(matchOrder.at(2), 10.0);
    EXPECT_DOUBLE_EQ(*slow.secondsLeft(30.0), 20.0);
    // At the end the longest game still to come counts, however many jobs.
    TimeLeft wide(order, 16);
    wide.started(order.at(0), 0.0);
    wide.ended(order.at(0), 10.0);
    EXPECT_DOUBLE_EQ(*wide.secondsLeft(10.0), 10.0);
}

TEST(TimeLeft, GamesThatAnEarlierRunPlayedAreNotToCome) {
    // One pair, ten games of 2 s each, one job: the estimate is 2 s for each
    // game neither started nor played already, wherever those lie.
    const Schedule schedule(2, 5);
    const PlayOrder order(schedule);
    struct Case {
        std::vector<long long> played;  // by an earlier run
        double left;                    // after the first game played here
    };
    for (const Case &c : {Case{{}, 18.0}, Case{{0, 1, 2, 3}, 10.0}, Case{{0, 5, 7}, 12.0},
                          Case{{0, 1, 2, 3, 4, 5, 6, 7, 8}, 0.0}}) {
        std::vector<bool> played(10, false);
        for (long long position : c.played)
            played[static_cast<std::size_t>(position)] = true;
        TimeLeft estimate(order, 1, &played);
        long long first = 0;  // the pool's first game: the first not played
        while (played[static_cast<std::size_t>(first)])
            ++first;
        estimate.started(first, 0.0);
        estimate.ended(first, 2.0);
        ASSERT_TRUE(estimate.secondsLeft(2.0));
        EXPECT_DOUBLE_EQ(*estimate.secondsLeft(2.0), c.left) << c.played.size() << " played";
    }
}

}  // namespace
}  // namespace arena
