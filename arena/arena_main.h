#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace arena {

// The arena's exit statuses besides 0, and 128 + the signal after an interrupt.
constexpr int kExitFailed = 1;  // the run could not go on
constexpr int kExitUsage = 2;   // bad usage

// The whole arena behind its command line: `args` are the arguments after
// the program name. Progress is drawn on `err` only when `errIsTerminal`.
// Returns the exit status: 0, 1 for a run that could not go on, 2 for bad
// usage, 128 + the signal after an interrupt.
int arenaMain(const std::vector<std::string> &args, std::ostream &out, std::ostream &err,
              bool errIsTerminal);

// Flushes `out` and tells why what was written to it did not all arrive, or
// nothing when it did. Results that are lost without a word are worse than
// a failed run, so every writer of results asks this.
std::optional<std::string> writeFailure(std::ostream &out);

// writeFailure as one line on `err`: true when everything arrived.
bool resultsWritten(std::ostream &out, std::ostream &err);

}  // namespace arena
