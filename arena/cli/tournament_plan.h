#pragma once

#include "game_identity.h"
#include "maps.h"
#include "play_game.h"
#include "program_limits.h"
#include "schedule.h"
#include "sprt.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QJsonObject;

namespace arena {

struct ArenaOptions;

// What a run was asked to do, as its summary records it, so that a summary
// tells how to play its games again.
struct RunSettings {
    struct Player {
        std::string name;
        std::string command;  // "stupid" or the command text as given
    };
    std::vector<Player> players;
    std::uint32_t seed = 1;
    std::vector<std::string> maps;       // map files; none when the maps were drawn
    std::vector<std::string> mapSha256;  // the SHA-256 of each map file's bytes
    int gamesPerPair = 0;
    ProgramLimits limits;  // the sandbox's with the sandbox alone
    int jobs = 0;
    int shardIndex = 1;
    int shardCount = 1;
    bool sandbox = false;
    std::optional<SprtSettings> sprt;
    // The cgroup version that bounds each seat's memory and processes as a
    // whole, or empty when the limits hold per process.
    std::string seatCgroups;
    std::vector<std::string> environment;  // the names that --env passes
    // The SHA-256 of each value that --env NAME=VALUE gives, by name: the
    // value changes play, yet may be a secret.
    std::map<std::string, std::string> environmentDigests;
};

// The games a run sets out to play, worked out from its command line before
// anything is started.
struct TournamentPlan {
    std::vector<PlayerSpec> players;
    RunMaps maps{1, {}};
    Schedule schedule{0, 0};
    RunSettings settings;  // jobs not yet known
    GameIdentities identities;
    // What the organiser should know before the run plays, a line each.
    std::vector<std::string> notes;
};

// Names the players, checks that each program can run, reads the map files
// and lays out the schedule. Names show up in the standings: a player is
// shown by the name it was given (NAME=COMMAND), or else by its text, and a
// text given twice gets a second name: "stupid" and "stupid#2". False, with
// `error` saying why in one line, when the run cannot be played as asked.
bool planTournament(const ArenaOptions &options, TournamentPlan *plan, std::string *error);

// The settings as the summary's "settings" object; its "plan" is
// planObject's.
QJsonObject settingsObject(const RunSettings &settings);

// What makes the run's games, as the summary records it under "plan", so
// that a merge knows every game that the run set out to play: the players
// (names and commands), the games per pair, the seed or the map files with
// their digests, the settings that change play ("play": the limits, the
// sandbox and its limits), the SPRT and the shard. Two runs of one plan but
// for the shard play slices of one tournament.
QJsonObject planObject(const RunSettings &settings);

}  // namespace arena
