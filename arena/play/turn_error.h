#pragma once

#include "arena/results/turn_notes.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace arena {

// The bytes of one turn's standard error that a game's record keeps: a
// traceback fits whole, and a program that talks a lot keeps its first and,
// where a crash shows, its last words.
inline constexpr std::size_t kTurnErrorBytes = 4096;

// The size of the seat's log at `path`, 0 before its program first wrote
// to it (or when it cannot be looked at).
std::uintmax_t logSize(const std::string &path);

// What the seat's log at `path` gained from byte `from` on, the standard
// error of the turn just played, without the launcher's line that marks
// the turn. Longer than `cap` bytes, it keeps the first quarter and the
// last three quarters of `cap`, with a line between them that says how
// much was left out. Empty when the log cannot be read.
std::string turnError(const std::string &path, std::uintmax_t from, std::size_t cap);

// The notes of the turn just played (turn_notes.h): those in the seat's
// log at `path` from byte `from` to byte `to`, the part that the record
// keeps, read a piece at a time.
TurnNotes turnNotes(const std::string &path, std::uintmax_t from, std::uintmax_t to);

}  // namespace arena
