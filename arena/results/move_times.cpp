/*
 * Keeps a player's move times as counts in a histogram and answers the median from it without
 * storing the times. Adding a time maps it to a bucket number; the median walks the buckets in
 * ascending order to a rank and maps the number back to a time. The two mappings are inverses of
 * each other, so they must change together.
 */
#include "arena/results/move_times.h"

#include <algorithm>
#include <cmath>

namespace arena {

namespace {

// Buckets 0 .. kExact - 1 hold one microsecond each; above, each power of
// two 2^e (e >= 11) is split into kSteps buckets of 2^(e - 10) us.
constexpr std::int64_t kExact = 2048;
constexpr std::int64_t kSteps = 1024;
constexpr std::int64_t kLongest = std::int64_t{1} << 40;  // about 12 days, in us

// 5000 us lies in 4096 .. 8191, so power is 12 and shift 2; 5000 >> 2 is 1250, step is 226 and the
// bucket 2048 + 1024 + 226 = 3298, which middleUs turns back into 5001.5 us.
std::uint32_t bucketOf(std::int64_t us) {
    if (us < kExact)
        return static_cast<std::uint32_t>(us);
    int power = 11;
    while ((us >> (power + 1)) != 0)
        ++power;
    const int shift = power - 10;
    const std::int64_t step = (us >> shift) - kSteps;
    return static_cast<std::uint32_t>(kExact + (power - 11) * kSteps + step);
}

// The middle of the bucket's microseconds.
double middleUs(std::uint32_t bucket) {
    if (bucket < kExact)
        return bucket;
    const std::int64_t above = bucket - kExact;
    const int shift = static_cast<int>(above / kSteps) + 1;
    const std::int64_t low = (kSteps + above % kSteps) << shift;
    const std::int64_t width = std::int64_t{1} << shift;
    return static_cast<double>(low) + static_cast<double>(width - 1) / 2.0;
}

}  // namespace

void MoveTimes::add(double ms) {
    // Negative times count as 0 and very long ones as the cap, which bounds the bucket numbers;
    // worst takes the time before rounding and capping.
    const double us =
        std::min(std::round(std::max(0.0, ms) * 1000.0), static_cast<double>(kLongest - 1));
    ++buckets[bucketOf(static_cast<std::int64_t>(us))];
    ++total;
    worst = std::max(worst, ms);
}

// `rank` counts from 0 in ascending order, which the map's sorted keys give: of four times the
// middle two have ranks 1 and 2.
double MoveTimes::rankMs(long long rank) const {
    long long seen = 0;
    for (const auto &[bucket, count] : buckets) {
        seen += count;
        if (rank < seen)
            return middleUs(bucket) / 1000.0;
    }
    return 0.0;
}

double MoveTimes::medianMs() const {
    if (total == 0)
        return 0.0;
    if (total % 2 == 1)
        return rankMs(total / 2);
    return (rankMs(total / 2 - 1) + rankMs(total / 2)) / 2.0;
}

}  // namespace arena
