#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace arena {

struct ArenaOptions;

// Reads the JSON lines of earlier runs (`options.mergeFiles`) and writes the
// standings of all their games together: a table, or with `json` a summary
// line. A game is known by its number in the schedule, its map (the seed or
// the map file) and the players in its two seats. A game that several files
// hold alike counts once; one key with two different results stops the
// merge, as does a last line cut short unless `skipCut` asks to leave it out.
// Returns the exit status.
int runMerge(const ArenaOptions &options, std::ostream &out, std::ostream &err);

}  // namespace arena
