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

}  // namespace arena
