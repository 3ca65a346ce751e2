#include "game_folder.h"

#include "exchange_files.h"
#include "game_result.h"
#include "replay.h"
#include "replay_page.h"

#include <fstream>

namespace arena {

namespace {

bool writeFile(const std::string &path, const std::string &text, std::string *error) {
    std::ofstream file(path, std::ios::out | std::ios::trunc);
    file << text;
    file.close();
    if (!file)
        *error = "cannot write '" + path + "'";
    return static_cast<bool>(file);
}

}  // namespace

bool writeGameFolder(const std::string &dir, const tincta::Field &start, const GameRecord &game,
                     std::string *error) {
    const std::string replay = replayJson(start, game);
    // Each file is tried, so that one that cannot be written costs no other.
    const bool map = writeFile(dir + "/map.txt", tincta::fieldToText(start), error);
    const bool json = writeFile(dir + "/replay.json", replay, error);
    const bool page = writeFile(dir + "/replay.html", replayPage(replay), error);
    return map && json && page;
}

}  // namespace arena
