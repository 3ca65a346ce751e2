#pragma once

namespace arena {

// One game of a tournament: which map, and which player sits in each seat.
struct ScheduledGame {
    int index = 0;          // position in the whole schedule, the same in every shard
    int map = 0;            // index into the maps of the run
    int seats[2] = {0, 0};  // player index of team 0 and of team 1
};

// The games of one slice of a tournament, each worked out from its number,
// so that a schedule of millions of games takes no room. Every pair of
// `players` plays `mapsPerPair` maps, each map twice so that each player
// has each seat once on it: pairs in order (0,1), (0,2), ..., (1,2), ...,
// and within a pair map 0 from both seats, then map 1, ... Slice `index`
// (1-based) of `count` takes every count-th game from game index - 1, so
// each slice gets a share of every pair.
class Schedule {
public:
    Schedule(int players, int mapsPerPair, int index = 1, int count = 1);

    // Games in the whole schedule, and in this slice.
    long long wholeSize() const;
    long long size() const;

    // The slice's game at `position`, 0 <= position < size().
    ScheduledGame at(long long position) const;

private:
    int players;
    int mapsPerPair;
    int index;
    int count;
};

}  // namespace arena
