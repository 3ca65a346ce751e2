#include "merge_results.h"

#include "arena_main.h"
#include "game_record.h"
#include "standings.h"
#include "standings_report.h"

#include <fstream>
#include <ostream>
#include <set>
#include <tuple>

namespace arena {

namespace {

// What makes a game the same game in two files.
using GameKey = std::tuple<int, std::string, std::string, int>;

GameKey keyOf(const GameResult &game) {
    return {game.index, game.teams[0].player, game.teams[1].player, game.map};
}

}  // namespace

int runMerge(const std::vector<std::string> &files, bool json, std::ostream &out,
             std::ostream &err) {
    Standings standings;
    std::set<GameKey> seen;
    for (const std::string &path : files) {
        std::ifstream file(path);
        if (!file) {
            err << "arena: cannot open '" << path << "'\n";
            return kExitUsage;
        }
        int number = 0;
        for (std::string line; std::getline(file, line);) {
            ++number;
            if (line.find_first_not_of(" \t\r") == std::string::npos)
                continue;
            std::string error;
            const std::optional<GameResult> game = parseGameLine(line, error);
            if (!game) {
                if (error.empty())
                    continue;  // a summary line
                err << "arena: " << path << ":" << number << ": " << error << "\n";
                return kExitUsage;
            }
            if (seen.insert(keyOf(*game)).second)
                standings.add(*game);
        }
    }
    if (json)
        out << summaryLine(standings, standings.games(), false) << "\n";
    else
        out << standingsTable(standings);
    out << std::flush;
    return 0;
}

}  // namespace arena
