#pragma once

#include <string>

namespace arena {

class Standings;

// The standings as tables for people to read: the players' rows, then how
// each pair of players fared.
std::string standingsTable(const Standings &standings);

}  // namespace arena
