#pragma once

#include "arena/plan/program_limits.h"
#include "arena/plan/run_plan.h"
#include "arena/results/sprt.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace arena {

// Everything the command line can ask of the arena. The defaults are the
// referee's: its limits (limits.h), and with seed 1 the very field it starts
// with.
struct ArenaOptions {
    bool help = false;
    bool version = false;  // --version: print the version and play nothing
    bool merge = false;    // --merge: the positional words are result files
    // --review: judge every move of every program with the deep player's
    // search, in the records of a run (with --out), or with one word alone
    // in the records under reviewDir.
    bool review = false;
    std::string reviewDir;
    std::vector<std::string> players;  // "stupid" or a player program's command text
    std::vector<std::string> mergeFiles;
    bool skipCut = false;  // --skip-cut: leave out a merged file's last line that was cut short
    bool allowIncomplete =
        false;             // --allow-incomplete: merge files that do not complete their plans
    bool combine = false;  // --combine: merge the distinct games of different plans
    int games = 2;         // per pair, rounded up to an even number
    bool gamesGiven = false;
    std::uint32_t seed = 1;
    std::vector<std::string> maps;
    int jobs = 0;  // 0: one per CPU that the arena may use
    Shard shard;
    ProgramLimits limits;  // what every program may use
    bool json = false;
    std::string outDir;
    std::string title;  // of the run's page; empty: the players and the date
    // Every program in a sandbox of its seat, unless --no-sandbox.
    bool sandbox = true;
    bool sandboxGiven = false;  // --sandbox or --no-sandbox was given
    std::string resultsFile;    // --results: the log of games that a run adds to and resumes from
    std::optional<SprtSettings> sprt;  // --sprt: play map pairs until the test decides
    // --env: NAME (passed on from the arena's environment) or NAME=VALUE.
    std::vector<std::string> environment;
    // Whether the results file is made durable (fdatasync) as the run goes
    // on and at its end; no option sets it: off only to measure its cost.
    bool syncResults = true;
    // --rerun RECORD --turn K: play turn K of a game's record again, with
    // --player COMMAND another program, or with --field DIR only write the
    // field it was given into DIR.
    std::string rerun;
    int turn = -1;
    std::string rerunPlayer;
    std::string fieldDir;
    // --check: play each of the players on the entry check's fields.
    bool check = false;
    // The options given by name ("move-limit"), which a re-run takes over
    // the settings of its record.
    std::set<std::string> given;
};

// With --sprt, --games is at most this, so that the summary's LLR after
// every pair stays a line that a merge reads whole; without --games it is
// kDefaultSprtGames.
constexpr int kMostSprtGames = 200000;
constexpr int kDefaultSprtGames = 100000;

// Reads the arguments that follow the program name into `options`. Nothing
// is opened or checked on disk here. False, with `error` saying what was
// wrong in one line without the program name, for a bad command line.
bool parseArenaOptions(const std::vector<std::string> &args, ArenaOptions *options,
                       std::string *error);

// The text of --help.
std::string arenaHelp();

// The plan that the options give, but for its players and maps, which
// planTournament adds: the games per pair, the seed, the limits, the
// sandbox, the environment, the SPRT and the shard.
RunPlan runPlanOf(const ArenaOptions &options);

}  // namespace arena
