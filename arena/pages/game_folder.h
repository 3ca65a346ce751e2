#pragma once

#include "field.h"

#include <string>

namespace arena {

struct GameRecord;

// The games whose pages a game's page links to, as its neighbours in the
// run: by number, -1 for none. Game folders are siblings, named by
// gameFolderName, beside the run's index.html.
struct GameLinks {
    int previous = -1;
    int next = -1;
};

// Writes "map.txt" (loadable with "referee --map"), "replay.json" and its
// page "replay.html" into `dir`, which the game's trace and standard error
// files already share; the page links to the run's index, to `links` and
// to the standard error files that lie in `dir`. False, with `error` saying
// which, when a file could not be written.
bool writeGameFolder(const std::string &dir, const tincta::Field &start, const GameRecord &game,
                     const GameLinks &links, std::string *error);

}  // namespace arena
