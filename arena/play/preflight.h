#pragma once

#include <string>

namespace arena {

struct RunGames;

// Starts every program of the run once, before the first game, in exactly
// the seat it will play in (the first seat of game slot 0: the same
// sandbox, user, processors and limits) on the run's first map, and ends it
// as soon as it runs. A program that cannot run there would forfeit every
// game without a word. False, with `error` naming the first such player
// and why in one line, when one cannot; a program that runs but would
// answer badly passes.
bool preflight(const RunGames &games, std::string *error);

}  // namespace arena
