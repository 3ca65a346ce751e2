#pragma once

#include <string>

namespace arena {

// The game's page: one self-contained HTML file that replays the game from
// `replayJson` (the text of replay.json), which it carries inside itself.
// `linksJson` names the pages and files it links to (a JSON object:
// "index", "previous", "next", "replay", "stderr"); "{}" for none.
std::string replayPage(const std::string &replayJson, const std::string &linksJson = "{}");

}  // namespace arena
