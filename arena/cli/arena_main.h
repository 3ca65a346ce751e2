#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace arena {

// The whole arena behind its command line: `args` are the arguments after
// the program name. Progress is drawn on `err` only when `errIsTerminal`.
// Returns the exit status (exit_status.h): 0, 1 for a run that could not go
// on, 2 for bad usage, 128 + the signal after an interrupt.
int arenaMain(const std::vector<std::string> &args, std::ostream &out, std::ostream &err,
              bool errIsTerminal);

// Flushes `out`: true when everything written to it arrived. Results that
// are lost without a word are worse than a failed run, so every writer of
// results asks this. False, with the reason in `error`, when they did not.
bool flushed(std::ostream &out, std::string *error);

// Makes the --out directory `dir` (and its parents) if it is not there.
// False, with `error` saying why in one line, when it cannot be made or
// the arena may not write in it.
bool makeOutDir(const std::string &dir, std::string *error);

}  // namespace arena
