#pragma once

#include <string>

namespace arena {

// The game's page: one self-contained HTML file that replays the game from
// `replayJson` (the text of replay.json), which it carries inside itself.
std::string replayPage(const std::string &replayJson);

}  // namespace arena
