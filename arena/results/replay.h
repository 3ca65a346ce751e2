#pragma once

#include "field.h"

#include <string>

namespace arena {

struct GameRecord;

// The text of a game's replay: its starting field and every turn, in the
// JSON format that arena/README.md describes.
std::string replayJson(const tincta::Field &start, const GameRecord &game);

}  // namespace arena
