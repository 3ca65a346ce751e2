#include "arena_main.h"

#include "arena_options.h"
#include "merge_results.h"
#include "tournament.h"

#include <ostream>

namespace arena {

int arenaMain(const std::vector<std::string> &args, std::ostream &out, std::ostream &err,
              bool errIsTerminal) {
    const ParsedOptions parsed = parseArenaOptions(args);
    if (!parsed.error.empty()) {
        err << "arena: " << parsed.error << "\n";
        return kExitUsage;
    }
    const ArenaOptions &options = parsed.options;
    if (options.help) {
        out << arenaHelp();
        return 0;
    }
    if (options.merge)
        return runMerge(options.mergeFiles, options.json, out, err);
    return runTournament(options, out, err, errIsTerminal);
}

}  // namespace arena
