#include "arena_main.h"

#include "arena_options.h"
#include "merge_results.h"
#include "tournament.h"

#include <cerrno>
#include <cstring>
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
        return runMerge(options, out, err);
    return runTournament(options, out, err, errIsTerminal);
}

std::optional<std::string> writeFailure(std::ostream &out) {
    // The stream keeps only that it failed; the system's reason is in errno
    // right after the write or the flush that failed.
    if (out)
        errno = 0;
    out.flush();
    if (out)
        return std::nullopt;
    return errno != 0 ? std::strerror(errno) : "the output stream failed";
}

bool resultsWritten(std::ostream &out, std::ostream &err) {
    const std::optional<std::string> failure = writeFailure(out);
    if (failure)
        err << "arena: cannot write the results: " << *failure << "\n";
    return !failure;
}

}  // namespace arena
