/*
 * Acquires in order what programs need to run outside a game, and ends leftover processes on
 * destruction. open() must succeed before scratch(), launch() or guard() is used, since the
 * objects behind them are made there.
 */
#include "arena/play/program_seats.h"

#include "arena/play/child_processes.h"
#include "arena/results/terminal_text.h"

#include <filesystem>
#include <ostream>

namespace fs = std::filesystem;

namespace arena {

bool ProgramSeats::open(const RunPlan &plan, int jobs, std::vector<PlayerSpec> &players,
                        std::ostream &err, bool *usage) {
    *usage = false;
    if (!temporaryDirectoryOk(err))
        return false;
    scratchSpace = std::make_unique<ScratchSpace>();
    if (scratch().empty()) {
        err << "arena: cannot make a directory for the programs in " << fs::temp_directory_path()
            << "; set TMPDIR to a writable directory\n";
        return false;
    }
    std::string error;
    if (!setup.make(plan, jobs, arenaPlaces(scratch(), std::string(), nullptr), players,
                    &programLaunch, err, &error, usage)) {
        err << "arena: " << printable(error) << "\n";
        return false;
    }
    // Has to follow setup.make(), which supplies both the launcher image and the cgroup folders.
    scratchSpace->removeWhenArenaEnds(*programLaunch.launcher, setup.cgroupFolders());
    // What a program leaves behind after its launcher died is handed to the
    // arena, and ended.
    becomeSubreaper();
    // Twice `jobs`, as for the seats' cgroups: 4 game slots give 8. Being set last, it also marks
    // that open() succeeded.
    interrupts = std::make_unique<InterruptGuard>(2 * jobs);
    return true;
}

ProgramSeats::~ProgramSeats() {
    // Skipped when open() failed or was never called. The members are destroyed after this body,
    // so strays are dealt with while the scratch space object still exists.
    if (interrupts)
        killStrays();
}

}  // namespace arena
