/*
 * Checks a running record of move times against exact answers. Times go in one by one through add,
 * and the median, the worst and the count come out. The median is exact to the microsecond for
 * short times and within a relative error for longer ones, so the tests compare it with a median
 * taken from the full sorted list.
 */
#include "arena/results/move_times.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace arena {
namespace {

// Takes a copy, so sorting leaves the caller's order alone. The list must not be empty.
double trueMedian(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

TEST(MoveTimes, TheMedianIsExactToTheMicrosecondBelowTwoMilliseconds) {
    const std::vector<std::vector<double>> cases = {
        {0.5},
        {0.001, 0.002, 0.003},
        {0.004, 0.001, 0.003, 0.002},     // even: the mean of the middle two
        {2.047, 0.0, 2.047, 1.5, 2.047},  // the last exact microsecond
        {0.0004, 0.0006},                 // rounded to the microsecond: 0 and 1
    };
    for (const std::vector<double> &times : cases) {
        MoveTimes moves;
        for (double ms : times)
            moves.add(ms);
        // The median is expected of the rounded times, the worst of the unrounded ones: 0.0004 and
        // 0.0006 give a median of 0.0005, from 0 and 0.001, but a worst of 0.0006.
        std::vector<double> rounded;
        for (double ms : times)
            rounded.push_back(std::round(ms * 1000) / 1000);
        EXPECT_DOUBLE_EQ(moves.medianMs(), trueMedian(rounded)) << times.size();
        EXPECT_DOUBLE_EQ(moves.worstMs(), *std::max_element(times.begin(), times.end()));
        EXPECT_EQ(moves.count(), static_cast<long long>(times.size()));
    }
    EXPECT_EQ(MoveTimes().medianMs(), 0.0);
}

TEST(MoveTimes, AboveThatTheMedianIsWithinTheStatedResolution) {
    std::mt19937 random(7);
    for (const double scale : {3.0, 40.0, 2999.0, 3.6e6}) {
        // For a scale of 3 the times run from 1.5 to 6 ms, on both sides of the 2 ms border.
        std::uniform_real_distribution<double> spread(scale / 2, scale * 2);
        std::vector<double> times;
        MoveTimes moves;
        // The odd scales 3 and 2999 give 1002 times and the others 1001, so both kinds of median
        // are tried.
        for (int i = 0; i < 1001 + static_cast<int>(scale) % 2; ++i) {
            times.push_back(std::round(spread(random) * 1000) / 1000);
            moves.add(times.back());
        }
        const double median = trueMedian(times);
        // The tolerance grows with the median: 1.5 ms at 3000 ms.
        EXPECT_NEAR(moves.medianMs(), median, median * 0.0005) << scale;
        EXPECT_DOUBLE_EQ(moves.worstMs(), *std::max_element(times.begin(), times.end()));
    }
}

TEST(MoveTimes, TheMedianDoesNotDependOnTheOrder) {
    std::vector<double> times = {2.5, 17.25, 0.75, 3000.0, 4.125, 2.5, 99.0, 0.001};
    MoveTimes forward;
    for (double ms : times)
        forward.add(ms);
    std::reverse(times.begin(), times.end());
    MoveTimes backward;
    for (double ms : times)
        backward.add(ms);
    EXPECT_EQ(forward.medianMs(), backward.medianMs());
}

}  // namespace
}  // namespace arena
