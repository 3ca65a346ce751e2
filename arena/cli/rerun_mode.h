#pragma once

#include <iosfwd>

namespace arena {

struct ArenaOptions;

// arena --rerun RECORD --turn K: plays the program that moved at turn #K of
// a game's record on exactly the field it was given, in a fresh seat with
// the run's limits and sandbox (or writes that field into --field DIR, or
// plays --player COMMAND there instead), and prints one line: the recorded
// colour and time, the colour and time now, and whether the two are the
// same. Returns 0 when they are, 1 when they differ or the re-run could not
// be played, 2 for bad usage (no such turn, a turn of the built-in player or
// of a team that was out, a record that cannot be read).
int runRerun(const ArenaOptions &options, std::ostream &out, std::ostream &err);

}  // namespace arena
