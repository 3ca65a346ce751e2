#pragma once

#include <vector>

namespace arena {

// The processors of each game slot, taken from those that the arena may
// run on, so that games played side by side never compete for one: with
// `slots` no more than the processors, each slot gets a share of its own
// (its programs may not move off it); with more, slots take them in turn
// and share. Empty when the arena's own processors cannot be read.
std::vector<std::vector<int>> processorSlots(int slots);

}  // namespace arena
