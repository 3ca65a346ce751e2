#include "arena/play/seat_runner.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

namespace {

using arena::lateMove;

// The launcher tells a move's time to the microsecond; the move limit is
// in milliseconds, and a move of the limit exactly is still in time.
TEST(SeatRunner, AMoveIsLateOnlyOnceItTookLongerThanTheLimit) {
    struct Case {
        std::int64_t wallMicroseconds;
        int moveLimitMs;
        bool late;
    };
    constexpr std::int64_t kLongest = static_cast<std::int64_t>(INT_MAX) * 1000;
    const Case cases[] = {
        {2999999, 3000, false},     {3000000, 3000, false},
        {3000001, 3000, true},      {0, 1, false},
        {1000, 1, false},           {1001, 1, true},
        {kLongest, INT_MAX, false}, {kLongest + 1, INT_MAX, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(lateMove(c.wallMicroseconds, c.moveLimitMs), c.late)
            << c.wallMicroseconds << " us against " << c.moveLimitMs << " ms";
}

}  // namespace
