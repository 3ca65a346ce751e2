#pragma once

#include <string>

namespace arena {

class InterruptGuard;
struct RunGames;

// Starts every program of the run once, before the first game, in exactly
// the seat it will play in (the first seat of game slot 0: the same
// sandbox, user, processors and limits) on the run's first map, and ends it
// as soon as it runs. A program that cannot run there would forfeit every
// game without a word. PlayerCannotRun, with `error` naming the first
// such player and why in one line, when one cannot; a program that runs
// but would answer badly passes. ArenaFailed, with `error` saying why,
// when the arena itself could not make the check (its scratch space, a
// seat's launcher that ended before it was ready). An
// interrupt through `guard` ends the program that runs, and the check.
enum class Preflight { Passed, PlayerCannotRun, ArenaFailed };
Preflight preflight(const RunGames &games, InterruptGuard &guard, std::string *error);

}  // namespace arena
