#pragma once

#include "arena/play/program_launch.h"
#include "arena/play/seat_cgroups.h"
#include "arena/play/uid_block.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace arena {

class ResultsFile;
struct RunPlan;

// The arena's own places, which no sandbox shows: the scratch directory,
// the records (`outDir`), the results file, when there is one, and the
// regular files that its output and messages go to.
std::vector<std::string> arenaPlaces(const std::string &scratch, const std::string &outDir,
                                     const ResultsFile *results);

// How a run starts its programs, and what it holds for them while it
// lasts: the launcher, each program's environment and seat space, the
// processors of each game slot, and with --sandbox a bubblewrap that works
// here, the paths each program's sandbox shows, and as root a block of user
// ids of the run's own and, where the arena may make them, a cgroup for
// each seat.
class ProgramSetup {
public:
    // Fills in `launch` for the programs of `plan` in `jobs` game slots,
    // and the paths each player's sandbox shows. `arenaPlaces` are the
    // arena's own folders and files (scratch directory, records, results),
    // which no sandbox shows. Notes for the organiser go to `err`. False,
    // with `error` saying why in one line, when the run cannot start its
    // programs: `usage` is then set when the organiser's command line is at
    // fault (an --env name that is not set, no sandbox to be had).
    bool make(const RunPlan &plan, int jobs, const std::vector<std::string> &arenaPlaces,
              std::vector<PlayerSpec> &players, ProgramLaunch *launch, std::ostream &err,
              std::string *error, bool *usage);

    // The cgroup folders made for the run, for the remover that outlives a
    // killed arena.
    std::vector<std::string> cgroupFolders() const;
    // "v1" or "v2" when each seat's memory is bounded as a whole, else empty.
    std::string cgroupVersion() const;

private:
    UidBlock uids;
    std::unique_ptr<SeatCgroups> cgroups;
};

}  // namespace arena
