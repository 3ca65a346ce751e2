#include "arena/play/time_left.h"

#include <algorithm>
#include <functional>
#include <queue>

namespace arena {

namespace {

// Beyond this many games to come, sharing their work among the jobs is
// close enough; below it the pool's own way of taking them is played out,
// since the last games, run on fewer jobs than there are, make the tail.
constexpr long long kPlayedOut = 20000;

}  // namespace

TimeLeft::TimeLeft(const PlayOrder &order, int jobs, const std::vector<bool> *played)
    : order(order), jobs(std::max(1, jobs)), pairs(order.pairs().size()), played(played) {
    for (std::size_t q = 0; q < pairs.size(); ++q) {
        const PlayOrder::Pair &pair = order.pairs()[q];
        pairs[q].unstarted = pair.end - pair.begin;
        for (long long position = pair.begin; position < pair.end && played; ++position)
            if (isPlayed(position)) {
                --pairs[q].unstarted;
                ++playedCount;
            }
    }
    skipPlayed();
}

void TimeLeft::started(long long position, double now) {
    --pairs[order.pairOf(position)].unstarted;
    running[position] = now;
    ++startedCount;
    if (cursor < order.size())
        ++cursor;
    skipPlayed();
}

void TimeLeft::skipPlayed() {
    while (cursor < order.size() && isPlayed(order.at(cursor)))
        ++cursor;
}

void TimeLeft::ended(long long position, double now) {
    const auto found = running.find(position);
    if (found == running.end())
        return;
    PairTally &pair = pairs[order.pairOf(position)];
    ++pair.finished;
    pair.seconds += now - found->second;
    running.erase(found);
}

std::optional<double> TimeLeft::secondsLeft(double now) const {
    // Each pair's mean so far. A pair's games that run longer than it tell
    // that the ones that ended first were the quick ones: they count as
    // games of at least the time they have run.
    std::vector<double> means(pairs.size(), 0.0), seconds(pairs.size()), counted(pairs.size());
    std::vector<double> longestRunning(pairs.size(), 0.0);
    for (std::size_t q = 0; q < pairs.size(); ++q) {
        seconds[q] = pairs[q].seconds;
        counted[q] = static_cast<double>(pairs[q].finished);
    }
    for (const auto &[position, start] : running) {
        const int q = order.pairOf(position);
        longestRunning[q] = std::max(longestRunning[q], now - start);
        seconds[q] += now - start;
        counted[q] += 1.0;
    }
    double sumOfMeans = 0.0;
    int measured = 0;
    for (std::size_t q = 0; q < pairs.size(); ++q)
        if (pairs[q].finished > 0) {
            means[q] = std::max(pairs[q].seconds / pairs[q].finished, seconds[q] / counted[q]);
            sumOfMeans += means[q];
            ++measured;
        }
    if (measured == 0)
        return std::nullopt;
    // A pair that has finished no game yet takes the mean of the pairs, or,
    // if that is more, one and a half times as long as its game that has
    // run longest so far. Such a game shows a pair slower than the rest,
    // but not how much: on mixed runs, taking it to be half way overshot
    // until it ended, taking it to be nearly done fell short.
    for (std::size_t q = 0; q < pairs.size(); ++q)
        if (pairs[q].finished == 0)
            means[q] = std::max(sumOfMeans / measured, 1.5 * longestRunning[q]);

    // When each job is free again: the running games' rest first.
    std::priority_queue<double, std::vector<double>, std::greater<double>> free;
    double work = 0.0, longest = 0.0;
    for (const auto &[position, start] : running) {
        const double rest = std::max(0.0, means[order.pairOf(position)] - (now - start));
        free.push(now + rest);
        work += rest;
        longest = std::max(longest, rest);
    }
    while (static_cast<int>(free.size()) < jobs)
        free.push(now);
    const long long toCome = order.size() - startedCount - playedCount;
    if (toCome > kPlayedOut) {
        for (std::size_t q = 0; q < pairs.size(); ++q)
            if (pairs[q].unstarted > 0) {
                work += means[q] * static_cast<double>(pairs[q].unstarted);
                longest = std::max(longest, means[q]);
            }
        return std::max(work / jobs, longest);
    }
    // Each game to come goes, in play order, to the job that is free first.
    // The pool takes the games in play order, so those started are the
    // first ones; those played already are passed over.
    double end = now;
    for (long long k = cursor; k < order.size(); ++k) {
        if (isPlayed(order.at(k)))
            continue;
        const double at = free.top();
        free.pop();
        const double done = at + means[order.pairOf(order.at(k))];
        end = std::max(end, done);
        free.push(done);
    }
    while (!free.empty()) {
        end = std::max(end, free.top());
        free.pop();
    }
    return end - now;
}

TimeLeftSink::TimeLeftSink(const Schedule &schedule, Shard shard, int jobs,
                           const std::vector<bool> *played, const RunClock &clock, bool estimate)
    : order(schedule), shard(shard), jobs(jobs), played(played), clock(clock), estimate(estimate) {}

void TimeLeftSink::start() {
    timeLeft.emplace(order, jobs, played);
}

void TimeLeftSink::gameStarted(long long position) {
    timeLeft->started(position, clock.now());
}

bool TimeLeftSink::gameEnded(const GameSetup &setup, const PlayedGame &) {
    timeLeft->ended((setup.index - (shard.index - 1)) / shard.count, clock.now());
    return true;
}

std::optional<double> TimeLeftSink::secondsLeft(double now) const {
    return estimate && timeLeft ? timeLeft->secondsLeft(now) : std::nullopt;
}

}  // namespace arena
