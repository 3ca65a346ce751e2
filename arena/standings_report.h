#pragma once

#include "standings.h"

#include <string>

namespace arena {

// The standings as a table for people to read.
std::string standingsTable(const Standings &standings);

// The standings as the final JSON line of a run (without the line end).
// `planned` is the number of games the run set out to play.
std::string summaryLine(const Standings &standings, int planned, bool interrupted);

}  // namespace arena
