#pragma once

#include <string>
#include <utility>
#include <vector>

namespace arena {

// The records (--out DIR/game-NNNNNN) of games that an earlier run played
// under other numbers, moved to the numbers that this run's schedule gives
// them: a new entrant's pairs take the numbers of later pairs, and the
// run's page links each game by its number.
class EarlierRecords {
public:
    explicit EarlierRecords(std::string outDir) : outDir(std::move(outDir)) {}

    // The game `id` was numbered `from` and is `to` in this run. Its record
    // is moved only when DIR holds it under `from`.
    void renumber(const std::string &id, int from, int to);

    // Moves the records noted, before any game of this run writes its own.
    // False, with `error` saying which, when one could not be moved.
    bool move(std::string *error);

private:
    std::string outDir;
    std::vector<std::pair<int, int>> moves;
};

}  // namespace arena
