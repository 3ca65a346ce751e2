#pragma once

#include "field.h"

#include <string>

namespace arena {

struct PlayedGame;

// The text of a game's replay: its starting field and every turn, in the
// JSON format that arena/README.md describes.
std::string replayJson(const tincta::Field &start, const PlayedGame &game);

// Writes "map.txt" (loadable with "referee --map"), "replay.json" and its
// page "replay.html" into `dir`, which the game's trace and standard error
// files already share.
// False when a file could not be written.
bool writeGameRecords(const std::string &dir, const tincta::Field &start, const PlayedGame &game);

}  // namespace arena
