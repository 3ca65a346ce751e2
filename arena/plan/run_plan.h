#pragma once

#include "arena/plan/program_limits.h"
#include "arena/results/sprt.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QJsonObject;

namespace arena {

// Slice `index` (from 1) of `count` of a tournament's schedule (Schedule).
struct Shard {
    int index = 1;
    int count = 1;

    bool operator==(const Shard &other) const {
        return index == other.index && count == other.count;
    }
};

// "I/N" with 1 <= I <= N, two whole decimal numbers and nothing around
// them, as --shard takes it and a plan records it; nothing for any other
// text. And the shard as that text.
std::optional<Shard> readShard(const std::string &text);
std::string shardText(const Shard &shard);

// What a run sets out to play: what its summary records as its "plan", so
// that a merge knows every game the run set out to play and a later run
// which games are the same ones. Two runs of one plan but for the shard
// play slices of one tournament. The plan also holds what the run's
// settings record beside it but which changes no game: the standard error
// kept and the user ids of the sandboxes (in `limits`), and the values
// that --env gives.
struct RunPlan {
    struct Player {
        std::string name;     // as the results show it
        std::string command;  // "stupid" or the command text as given
    };
    struct MapFile {
        std::string file;    // as given
        std::string sha256;  // of its bytes
    };

    std::vector<Player> players;
    int gamesPerPair = 2;
    // Map k of a pair is drawn with seed + k, or, with map files, is file
    // k mod their number.
    std::uint32_t seed = 1;
    std::vector<MapFile> maps;
    ProgramLimits limits;  // of which the sandbox's count only with the sandbox
    bool sandbox = true;
    // The names that --env passes, as given, and the SHA-256 of each value
    // that --env NAME=VALUE gives, by name: the value changes play, yet may
    // be a secret.
    std::vector<std::string> environment;
    std::map<std::string, std::string> environmentDigests;
    // --env as given, NAME or NAME=VALUE: what the programs get besides the
    // base environment. Never recorded, so empty in a plan read back.
    std::vector<std::string> environmentEntries;
    std::optional<SprtSettings> sprt;
    // The slice of the schedule that the run plays; none in a plan of all
    // the slices of a tournament.
    std::optional<Shard> shard = Shard();
};

// Sets what --env passes to the programs of `plan`: `entries` of NAME (the
// arena's own value) or NAME=VALUE, the last of a name holding.
void passEnvironment(const std::vector<std::string> &entries, RunPlan *plan);

// The plan as the summary records it under "plan": the players (names and
// commands), the games per pair, the seed or the map files with their
// digests, the settings that change play ("play": playObject), the SPRT and
// the shard.
QJsonObject planObject(const RunPlan &plan);

// The settings that change play: the limits, the sandbox and its limits,
// the environment; part of every game's identity.
QJsonObject playObject(const RunPlan &plan);

// A plan object read back, as strictly as it is written: nothing, with
// `error` saying why, when it lacks what identifies its games, holds a key
// that no arena writes there, or a value of another kind or range than the
// arena writes.
std::optional<RunPlan> readPlan(const QJsonObject &object, std::string *error);

// The settings that change play as playObject writes them (a game's
// record keeps them too), read back into the limits, the sandbox and the
// environment's names and digests of `plan`, as strictly as readPlan reads
// a plan's. False, with `error` saying why, for settings that no arena
// writes.
bool readPlay(const QJsonObject &play, RunPlan *plan, std::string *error);

// Whether two plans are one: they make the same games, in the same shard.
bool samePlan(const RunPlan &a, const RunPlan &b);

// The summary's "settings": the plan, and what the run does besides
// (its version, the standard error kept, the `jobs`, how the memory limit
// held: per seat where `seatCgroups` names the cgroup version that bounds
// each seat, else per process).
QJsonObject settingsObject(const RunPlan &plan, int jobs, const std::string &seatCgroups);

// The plan that a summary's `settings` record, read back. Nothing with
// `error` empty for settings that record none (an earlier arena wrote
// them), nothing with `error` saying why for a plan that cannot be read.
std::optional<RunPlan> planOfSettings(const QJsonObject &settings, std::string *error);

// The move limit that a summary's settings record: a run's own, or the one
// that all the runs of a merge share; 0 when none is known.
int moveLimitOf(const QJsonObject &settings);

}  // namespace arena
