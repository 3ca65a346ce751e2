/*
 * Estimates how many seconds a run still needs from the mean game length of each pair: started()
 * and ended() keep the tallies and the start times, which secondsLeft() turns into a figure.
 */
#include "time_left.h"

#include <algorithm>

namespace arena {

TimeLeft::TimeLeft(const PlayOrder &order, int jobs)
    : order(order), jobs(std::max(1, jobs)), pairs(order.pairs().size()) {
    for (std::size_t q = 0; q < pairs.size(); ++q)
        pairs[q].unstarted = order.pairs()[q].end - order.pairs()[q].begin;
}

void TimeLeft::started(long long position, double now) {
    --pairs[order.pairOf(position)].unstarted;
    running[position] = now;
}

void TimeLeft::ended(long long position, double now) {
    const auto found = running.find(position);
    // A position that is not running, or has ended already, leaves the tallies alone.
    if (found == running.end())
        return;
    PairTally &pair = pairs[order.pairOf(position)];
    ++pair.finished;
    pair.seconds += now - found->second;
    running.erase(found);
}

std::optional<double> TimeLeft::secondsLeft(double now) const {
    double sumOfMeans = 0.0;
    int measured = 0;
    for (const PairTally &pair : pairs)
        if (pair.finished > 0) {
            sumOfMeans += pair.seconds / pair.finished;
            ++measured;
        }
    if (measured == 0)
        return std::nullopt;
    // Pairs weigh the same here however many games they finished: means of 10 and 30 give 20.
    const double fallback = sumOfMeans / measured;
    const auto meanOf = [&](const PairTally &pair) {
        return pair.finished > 0 ? pair.seconds / pair.finished : fallback;
    };

    double work = 0.0, longest = 0.0;
    for (const PairTally &pair : pairs)
        if (pair.unstarted > 0) {
            work += meanOf(pair) * static_cast<double>(pair.unstarted);
            longest = std::max(longest, meanOf(pair));
        }
    for (const auto &[position, start] : running) {
        // A game past its mean counts as 0, lest it shorten the others' work.
        const double rest = std::max(0.0, meanOf(pairs[order.pairOf(position)]) - (now - start));
        work += rest;
        longest = std::max(longest, rest);
    }
    // One game cannot be split among jobs: rests of 60 and 20 on 4 jobs give 60, not 20.
    return std::max(work / jobs, longest);
}

}  // namespace arena
