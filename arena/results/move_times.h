#pragma once

#include <cmath>
#include <cstdint>
#include <map>

namespace arena {

// A time in ms cut to whole microseconds. Finer digits are noise; and such
// times read back from JSON lines exactly, so merged runs sum up the same.
inline double wholeMicroseconds(double ms) {
    return std::round(ms * 1000.0) / 1000.0;
}

// The wall times of a player's moves, in memory that does not grow with
// their number: a count per bucket of a fine histogram instead of every
// time. Times count to the microsecond, and below 2.048 ms every
// microsecond has a bucket of its own, so the median is exact there. Above,
// a bucket spans 1/1024 of the power of two that it lies in and stands for
// its middle, so the median is within 0.05% of the true one. The number of
// buckets is bounded (about 33,000 up to 12 days), and only buckets that
// were hit take room. The worst time is kept exactly.
class MoveTimes {
public:
    void add(double ms);

    long long count() const { return total; }
    double worstMs() const { return worst; }
    // The middle time, or the mean of the two middle ones; 0 without moves.
    double medianMs() const;

private:
    double rankMs(long long rank) const;

    std::map<std::uint32_t, long long> buckets;
    long long total = 0;
    double worst = 0.0;
};

}  // namespace arena
