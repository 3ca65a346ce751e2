#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace arena {

// Reads the JSON lines of earlier runs and writes the standings of all their
// games together: a table, or with `json` a summary line. A game that two
// files both hold (the same game index, players and map) counts once.
// Returns the exit status.
int runMerge(const std::vector<std::string> &files, bool json, std::ostream &out,
             std::ostream &err);

}  // namespace arena
