#pragma once

#include <vector>

namespace arena {

// One game of a tournament: which map, and which player sits in each seat.
struct ScheduledGame {
    int index = 0;          // position in the whole schedule, the same in every shard
    int map = 0;            // index into the maps of the run
    int seats[2] = {0, 0};  // player index of team 0 and of team 1
};

// Every pair of `players` plays `mapsPerPair` maps, each map twice so that
// each player has each seat once on it: pairs in order (0,1), (0,2), ...,
// (1,2), ..., and within a pair map 0 from both seats, then map 1, ...
std::vector<ScheduledGame> buildSchedule(int players, int mapsPerPair);

// The games of slice `index` (1-based) of `count`. Slices take every count-th
// game, so each one gets a share of every pair.
std::vector<ScheduledGame> shardOf(const std::vector<ScheduledGame> &schedule, int index,
                                   int count);

}  // namespace arena
