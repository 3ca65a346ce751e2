#pragma once

#include "sandbox.h"
#include "standings.h"

#include <cstdint>
#include <string>
#include <vector>

namespace arena {

// What a run was asked to do, as its summary records it, so that a summary
// tells how to play its games again.
struct RunSettings {
    struct Player {
        std::string name;
        std::string command;  // "stupid" or the command text as given
    };
    std::vector<Player> players;
    std::uint32_t seed = 1;
    std::vector<std::string> maps;  // map files; none when the maps were drawn
    int gamesPerPair = 0;
    int startLimitMs = 0;
    int moveLimitMs = 0;
    std::uintmax_t stderrLimit = 0;
    int jobs = 0;
    int shardIndex = 1;
    int shardCount = 1;
    // With --sandbox, its limits; null without it.
    const SandboxLimits *sandbox = nullptr;
    // For a merge, only these: the files read, and the settings that every
    // summary among them shares (without jobs and shard) as a JSON object,
    // or empty when they differ or there were none.
    std::vector<std::string> merged;
    std::string mergedRuns;
};

// The project's version, as the build gives it.
const char *arenaVersion();

// The standings as tables for people to read: the players' rows, then how
// each pair of players fared.
std::string standingsTable(const Standings &standings);

// The standings as the final JSON line of a run (without the line end).
// `planned` is the number of games the run set out to play.
std::string summaryLine(const Standings &standings, int planned, bool interrupted,
                        const RunSettings &settings);

}  // namespace arena
