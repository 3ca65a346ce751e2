#pragma once

#include "referee/core/field.h"
#include "referee/core/move_record.h"

#include <string>
#include <vector>

namespace arena {

class InterruptGuard;
struct PlayerSpec;
struct RunGames;

// Plays one turn of every program of the run before the first game, on
// trialField(), in exactly the seat that a game gives it (team 0 of a game
// slot: the same launcher, sandbox, user, processors, limits, environment
// and folder) under the run's move limit: a program that cannot play there
// (an import that fails, a library or a folder that its sandbox does not
// show, a crash, a time-out) would forfeit every game without a word. A
// program that answers passes, whatever number it names: a bad or a
// corner's colour is the games' to judge. Each program runs once, however
// many players share its command, up to `jobs` at a time (one in each game
// slot, as in the games).
//
// PlayerCannotPlay, with a line in `lines` for each program that gave no
// answer, in the players' order: the player, why in the words of a
// verdict's out_words, the last line of its standard error, and where its
// sandbox hides a folder of its own, which and what to do. ArenaFailed,
// with one line saying why, when the arena itself could not make the check
// (its scratch space, a seat's launcher that ended before it was ready).
// An interrupt through `guard` ends the programs that run, and the check;
// the lines are not for a terminal yet (terminal_text.h).
enum class Preflight { Passed, PlayerCannotPlay, ArenaFailed };
Preflight preflight(const RunGames &games, int jobs, InterruptGuard &guard,
                    std::vector<std::string> *lines);

// What the player may do about a failure that may come from what its
// sandbox hides: a program that did not start, or ended of itself without
// an answer (a crash by a signal, or a time-out, is its own), in words
// that follow a line ("; its sandbox does not show its folder ..."); empty
// when nothing it hides is likely the cause.
std::string sandboxHint(const PlayerSpec &player, const tincta::MoveRecord &move, bool asRoot);

// The field of the trial turn: six bands of rows, one of each colour, the
// program's corner in the top one and the opponent's in the bottom one.
// With six regions a search ends at once, so the check costs a program's
// start and little more; yet every colour is there and one gains.
tincta::Field trialField();

}  // namespace arena
