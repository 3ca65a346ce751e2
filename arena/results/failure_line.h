#pragma once

#include <optional>
#include <string>

namespace arena {

struct GameResult;

// The line that tells a run's terminal why a team of a game went out by
// its own fault, for a run that keeps no records to look it up in:
// "game 12, team 0 (mine), turn #4, no-answer: its program exited with
// status 1 and wrote no tincta.out; its standard error ended with
// "ZeroDivisionError: division by zero"". Nothing for a team that lasted
// to an end that every game has. Safe to print: a program's words carry no
// control characters.
std::optional<std::string> failureLine(const GameResult &game, int team);

}  // namespace arena
