#pragma once

#include "arena/plan/schedule.h"

#include <vector>

namespace arena {

// The order in which a run starts the games of its slice of the schedule:
// round by round across the pairs of players, the first game of every
// pair, then the second of every pair, and so on (a pair's games 2m and
// 2m + 1 are its map m from both seats). At any moment every pair has
// played about the same share of its games, so that the standings of a run
// in progress show every pair, and how long each pair's games take is
// known early enough to tell how long the rest will take. Game numbers and
// results do not depend on the order; only the order in which games end
// does, as with --jobs.
class PlayOrder {
public:
    explicit PlayOrder(const Schedule &schedule);

    long long size() const { return total; }

    // The schedule position of the k-th game to start, 0 <= k < size().
    long long at(long long k) const;

    // A pair of players and the positions of its games in the slice, which
    // follow each other: [begin, end).
    struct Pair {
        int first = 0;  // player indexes, first < second
        int second = 0;
        long long begin = 0;
        long long end = 0;
    };
    const std::vector<Pair> &pairs() const { return pairList; }

    // The pair that the game at schedule position `position` belongs to.
    int pairOf(long long position) const;

private:
    // Rounds in which the same pairs take part, in pair order: a slice can
    // give some pairs one game more than others.
    struct Stretch {
        long long firstRound = 0;
        long long rounds = 0;
        long long firstStart = 0;  // the k of its first game
        std::vector<int> pairs;
    };

    std::vector<Pair> pairList;
    std::vector<Stretch> stretches;
    long long total = 0;
};

}  // namespace arena
