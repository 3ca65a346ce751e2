#pragma once

#include <iosfwd>
#include <vector>

#include <sched.h>

namespace arena {

// The CPUs that this process may run on (its affinity mask), at least 1: a
// Slurm task of one CPU, or "taskset -c 0 arena ...", gets 1.
int usableCpus();

// The games played side by side, from 1 to `games`: `requested` (--jobs),
// or without it (0) one per CPU that the arena may use. More than that
// makes games wait for a CPU, which shows in the move times and may cost a
// program its move: that is said on `err`.
int gameSlots(int requested, long long games, std::ostream &err);

// The processors of each game slot, taken from those that the arena may
// run on, so that games played side by side never compete for one: with
// `slots` no more than the processors, each slot gets a share of its own
// (its programs may not move off it); with more, slots take them in turn
// and share. Empty when the arena's own processors cannot be read.
std::vector<std::vector<int>> processorSlots(int slots);

// `processors` as an affinity mask.
cpu_set_t processorSet(const std::vector<int> &processors);

// Keeps the calling thread, the arena's work for game slot `slot`, to that
// slot's processors of `slots` (processorSlots), so that its turns pass
// between processes on the same processors; where it has none, anywhere.
void keepToSlot(const std::vector<std::vector<int>> &slots, int slot);

}  // namespace arena
