#pragma once

#include "arena/plan/game_identities.h"
#include "arena/plan/maps.h"
#include "arena/plan/player_command.h"
#include "arena/plan/run_plan.h"
#include "arena/plan/schedule.h"

#include <string>
#include <vector>

namespace arena {

// The games a run sets out to play, worked out from its plan before
// anything is started.
struct TournamentPlan {
    RunPlan run;  // as the summary records it
    std::vector<PlannedPlayer> players;
    RunMaps maps{1, {}};
    Schedule schedule{0, 0};
    GameIdentities identities;
    // What the organiser should know before the run plays, a line each.
    std::vector<std::string> notes;
};

// Completes `run` into `plan`: names the players of the command line's
// player words `words`, checks that each program can run, reads the map
// files at `mapPaths` and lays out the schedule. With `perMapFile`, a run
// of map files plays each twice (its games per pair follow from them);
// otherwise `run.gamesPerPair` holds. Names show up in the standings: a
// player is shown by the name it was given (NAME=COMMAND), or else by its
// text, and a text given twice gets a second name: "stupid" and
// "stupid#2". False, with `error` saying why in one line, when the run
// cannot be played as asked.
bool planTournament(RunPlan run, const std::vector<std::string> &words,
                    const std::vector<std::string> &mapPaths, bool perMapFile, TournamentPlan *plan,
                    std::string *error);

// The naming and the check of each program of planTournament alone, into
// the players of `plan` and of its run.
bool namePlayers(const std::vector<std::string> &words, TournamentPlan &plan, std::string &error);

}  // namespace arena
