#pragma once

#include <iosfwd>
#include <string>

namespace arena {

// Where the kinds of run (a tournament, a merge, a re-run, a check) put what
// they make.

// Flushes `out`: true when everything written to it arrived. Results that
// are lost without a word are worse than a failed run, so every writer of
// results asks this. False, with the reason in `error`, when they did not.
bool flushed(std::ostream &out, std::string *error);

// Makes the --out directory `dir` (and its parents) if it is not there.
// False, with `error` saying why in one line, when it cannot be made or
// the arena may not write in it.
bool makeOutDir(const std::string &dir, std::string *error);

}  // namespace arena
