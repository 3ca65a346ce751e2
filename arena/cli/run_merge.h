#pragma once

#include <iosfwd>

namespace arena {

struct ArenaOptions;

// Reads the JSON lines of earlier runs (`options.mergeFiles`) and writes the
// standings of all their games together: a table, or with `json` a summary
// line. Returns the exit status.
int runMerge(const ArenaOptions &options, std::ostream &out, std::ostream &err);

}  // namespace arena
