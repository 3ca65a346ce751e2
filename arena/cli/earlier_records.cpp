#include "earlier_records.h"

#include "game_result.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace arena {

namespace {

// Whether the record in `folder` is that of the game `id`: its replay
// holds the game's line, and in it the id, which no other text matches.
bool holdsGame(const fs::path &folder, const std::string &id) {
    std::ifstream replay(folder / "replay.json", std::ios::binary);
    std::ostringstream text;
    text << replay.rdbuf();
    return replay && text.str().find("\"" + id + "\"") != std::string::npos;
}

}  // namespace

void EarlierRecords::renumber(const std::string &id, int from, int to) {
    if (from != to && !id.empty() && holdsGame(fs::path(outDir) / gameFolderName(from), id))
        moves.emplace_back(from, to);
}

// In two steps, each folder first to a name of its own, so that a record
// moving to the number of another one that moves too does not meet it.
bool EarlierRecords::move(std::string *error) {
    const fs::path dir(outDir);
    const auto aside = [&](int to) { return dir / (".moving-" + gameFolderName(to)); };
    std::error_code failure;
    for (const auto &[from, to] : moves) {
        fs::rename(dir / gameFolderName(from), aside(to), failure);
        if (failure) {
            *error = "cannot move the record '" + (dir / gameFolderName(from)).string() +
                     "': " + failure.message();
            return false;
        }
    }
    for (const auto &[from, to] : moves) {
        const fs::path target = dir / gameFolderName(to);
        // What lies there now is no game of this run's: its game will be
        // played again and write its record there.
        fs::remove_all(target, failure);
        fs::rename(aside(to), target, failure);
        if (failure) {
            *error = "cannot move a record to '" + target.string() + "': " + failure.message();
            return false;
        }
    }
    return true;
}

}  // namespace arena
