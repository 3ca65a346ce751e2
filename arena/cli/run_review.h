#pragma once

#include <iosfwd>

namespace arena {

struct ArenaOptions;

// Reviews the records under `options.reviewDir` (the game folders of an
// --out directory, or one game's folder): each record's replay gains the
// review of its moves, and each program player's costliest moves are told
// on `out`, a line per team of each game. Returns the exit status.
int runReview(const ArenaOptions &options, std::ostream &out, std::ostream &err);

}  // namespace arena
