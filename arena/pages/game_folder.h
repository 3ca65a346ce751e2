#pragma once

#include "field.h"

#include <string>

namespace arena {

struct GameRecord;

// Writes "map.txt" (loadable with "referee --map"), "replay.json" and its
// page "replay.html" into `dir`, which the game's trace and standard error
// files already share. False, with `error` saying which, when a file could
// not be written.
bool writeGameFolder(const std::string &dir, const tincta::Field &start, const GameRecord &game,
                     std::string *error);

}  // namespace arena
