#pragma once

#include "referee/core/move_record.h"
#include "referee/core/verdict.h"

#include <string>

namespace tincta {

// How a program's move went, in words for people, from the facts that its
// runner recorded in the MoveRecord. One place for them, so that the
// arena's terminal line, its pages and any other tool say the same.

// Why a script saved with Windows line ends does not run as it should, and
// what to do about it.
extern const char *const kWindowsLineEndWords;

// The name of a signal: "SIGSEGV", or "signal 77" for one without a name.
std::string signalName(int signal);

// What the program did in a move that gave no colour, to follow the
// verdict: "its program was killed by SIGSEGV", "its program exited with
// status 1 and wrote no tincta.out", "its program wrote to standard output
// but not to tincta.out", "its program could not be run: Exec format
// error (...)", each followed by kWindowsLineEndWords where the record
// says so. Empty when the record tells nothing beyond the verdict.
std::string programEndWords(const MoveRecord &move);

// Why a team went out by its own move, in one phrase: the verdict's short
// name and what its program did ("no answer: its program was killed by
// SIGSEGV"), or, when there is nothing to add, the verdict's own words
// (verdictWords, with the colour named and whether it was the team's own
// corner's).
std::string outWords(Verdict verdict, const MoveRecord &move, bool ownCorner = false);

}  // namespace tincta
