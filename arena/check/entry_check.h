#pragma once

#include "arena/play/program_launch.h"

#include <string>
#include <vector>

namespace arena {

class InterruptGuard;

// How a program fared on one check of the entry check. A check fails only
// where the program broke the contract, as a game would put its team out
// for it (no answer, too slow, a colour outside 1..6 or a corner's), or,
// on the team-1 view alone, where it played as if its region were the one
// at the bottom-right on every field; a legal move that is weaker than the
// field's clear best, or a move near the move limit, only warns.
struct CheckResult {
    enum class Outcome { Passed, Warned, Failed };
    std::string id;     // "team-1-view", as the JSON names it
    std::string title;  // "team-1 view", as the line names it
    Outcome outcome = Outcome::Passed;
    std::string words;       // what went wrong, or what it did, in words
    int moves = 0;           // the moves it played there
    double slowestMs = 0.0;  // its slowest move there
};

// What an entry check needs: the programs' seats as a run makes them,
// with the run's limits (the launch's).
struct EntryCheckSeat {
    const ProgramLaunch *launch = nullptr;
    std::string scratch;  // where each check's seat gets its folder
    // The game slot whose seat 0 it plays in: its processors, its user, and
    // its folders' names, so that checks in other slots may run beside it.
    int slot = 0;
    InterruptGuard *guard = nullptr;
};

// Plays `player`'s program on the fields of every check (check_fields.h),
// each check in a fresh seat of its own, the files left from an earlier
// turn's in one seat for two turns: a team-1 view, the opponent's corner
// colour gaining most, the own corner's colour gaining most, one legal
// colour, a covered field, files left from an earlier turn, and the limits
// (a drawn field, the heaviest for a search, with the slowest move of all
// the checks against the move limit). The results in that order; empty,
// with `fault` saying why, when the arena itself failed to play a turn, or
// when the guard was interrupted.
std::vector<CheckResult> checkEntry(const EntryCheckSeat &seat, const PlayerSpec &player,
                                    std::string *fault);

// Whether every check passed, warnings allowed.
bool entryPassed(const std::vector<CheckResult> &results);

const char *outcomeName(CheckResult::Outcome outcome);  // "passed", "warning", "failed"

}  // namespace arena
