#pragma once

#include <iosfwd>

namespace arena {

struct ArenaOptions;

// Plays the games that the options ask for, `options.jobs` side by side,
// and writes the results to `out` (a JSON line per game as it ends, when
// asked, then the standings) and messages to `err`. Returns the exit status.
int runTournament(const ArenaOptions &options, std::ostream &out, std::ostream &err,
                  bool showProgress);

}  // namespace arena
