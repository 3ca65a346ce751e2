#pragma once

#include <iosfwd>

namespace arena {

struct ArenaOptions;

// arena --check PLAYER...: plays each player program on the entry check's
// fields (entry_check.h) in seats made as the run with these options would
// make them, and prints a line for each check of each program, with what
// went wrong in words, and one that sums the program up (with --json one
// JSON line per program). Built-in players are not checked. Returns 0 when
// every program passed every check, 1 when one failed or the check could
// not be played, 2 for bad usage, 128 + the signal after an interrupt.
int runCheck(const ArenaOptions &options, std::ostream &out, std::ostream &err);

}  // namespace arena
