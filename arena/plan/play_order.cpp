#include "arena/plan/play_order.h"

#include <algorithm>
#include <utility>

namespace arena {

namespace {

// A game's pair as a key that grows with the schedule position.
std::pair<int, int> pairKey(const ScheduledGame &game) {
    return std::minmax(game.seats[0], game.seats[1]);
}

}  // namespace

PlayOrder::PlayOrder(const Schedule &schedule) : total(schedule.size()) {
    // Each pair's games follow each other in the schedule: its end is found
    // by bisection, so that a schedule of millions costs a few steps a pair.
    for (long long begin = 0; begin < total;) {
        const std::pair<int, int> key = pairKey(schedule.at(begin));
        long long low = begin + 1, high = total;  // the end lies in [low, high]
        while (low < high) {
            const long long middle = low + (high - low) / 2;
            if (pairKey(schedule.at(middle)) == key)
                low = middle + 1;
            else
                high = middle;
        }
        pairList.push_back({key.first, key.second, begin, low});
        begin = low;
    }

    // Round r holds game r of every pair that has more than r games.
    std::vector<long long> lengths;
    for (const Pair &pair : pairList)
        lengths.push_back(pair.end - pair.begin);
    std::vector<long long> distinct = lengths;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    long long round = 0, start = 0;
    for (const long long length : distinct) {
        Stretch stretch;
        stretch.firstRound = round;
        stretch.rounds = length - round;
        stretch.firstStart = start;
        for (std::size_t q = 0; q < pairList.size(); ++q)
            if (lengths[q] >= length)
                stretch.pairs.push_back(static_cast<int>(q));
        if (stretch.rounds > 0 && !stretch.pairs.empty()) {
            start += stretch.rounds * static_cast<long long>(stretch.pairs.size());
            stretches.push_back(std::move(stretch));
        }
        round = length;
    }
}

long long PlayOrder::at(long long k) const {
    for (const Stretch &stretch : stretches) {
        const long long width = static_cast<long long>(stretch.pairs.size());
        if (k >= stretch.firstStart + stretch.rounds * width)
            continue;
        const long long within = k - stretch.firstStart;
        const Pair &pair = pairList[stretch.pairs[within % width]];
        return pair.begin + stretch.firstRound + within / width;
    }
    return k;
}

int PlayOrder::pairOf(long long position) const {
    const auto found =
        std::upper_bound(pairList.begin(), pairList.end(), position,
                         [](long long value, const Pair &pair) { return value < pair.end; });
    return static_cast<int>(found - pairList.begin());
}

}  // namespace arena
