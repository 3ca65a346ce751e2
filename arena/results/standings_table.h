#pragma once

#include <string>

namespace arena {

class Standings;

// The standings as tables for people to read: the players' rows, a line
// for each player near `moveLimitMs` (when it is known, else 0), then how
// each pair of players fared; printable on a terminal.
std::string standingsTable(const Standings &standings, int moveLimitMs = 0);

}  // namespace arena
