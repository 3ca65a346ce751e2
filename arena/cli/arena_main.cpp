#include "arena_main.h"

#include "arena_options.h"
#include "exit_status.h"
#include "run_merge.h"
#include "run_tournament.h"
#include "version.h"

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
    return runTournament(options, out, err, errIsTerminal);
}
}  // namespace arena
