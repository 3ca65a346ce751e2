/*
 * Turns the command line into one mode of the arena and returns that mode's exit status. Bad
 * arguments end with one line on err and kExitUsage before anything runs. The first mode that
 * applies is taken, and a tournament is what remains when no other was asked for.
 */
#include "arena/cli/arena_main.h"

#include "arena/cli/arena_options.h"
#include "arena/cli/check_mode.h"
#include "arena/cli/exit_status.h"
#include "arena/cli/rerun_mode.h"
#include "arena/cli/run_merge.h"
#include "arena/cli/run_review.h"
#include "arena/cli/run_tournament.h"
#include "arena/results/version.h"

#include <ostream>

namespace arena {

int arenaMain(const std::vector<std::string> &args, std::ostream &out, std::ostream &err,
              bool errIsTerminal) {
    ArenaOptions options;
    std::string error;
    if (!parseArenaOptions(args, &options, &error)) {
        err << "arena: " << error << "\n";
        return kExitUsage;
    }
    if (options.help) {
        out << arenaHelp();
        return 0;
    }
    if (options.version) {
        out << "arena " << arenaVersion() << "\n";
        return 0;
    }
    if (options.merge)
        return runMerge(options, out, err);
    // Set only for --review with one directory alone; a review asked for together with --out goes
    // on to the tournament.
    if (!options.reviewDir.empty())
        return runReview(options, out, err);
    if (!options.rerun.empty())
        return runRerun(options, out, err);
    if (options.check)
        return runCheck(options, out, err);
    return runTournament(options, out, err, errIsTerminal);
}

}  // namespace arena
