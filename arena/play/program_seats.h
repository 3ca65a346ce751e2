#pragma once

#include "arena/play/interrupt_guard.h"
#include "arena/play/program_launch.h"
#include "arena/play/program_setup.h"
#include "arena/play/scratch_space.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace arena {

struct RunPlan;

// What the arena holds while it plays programs in seats of their own
// outside any game (a re-run, the entry check), as a run holds it for its
// games: the scratch directory, the programs' launcher, sandbox, user ids
// and cgroups, the arena as the subreaper of what they leave, and Ctrl-C.
class ProgramSeats {
public:
    ProgramSeats() = default;
    ~ProgramSeats();
    ProgramSeats(const ProgramSeats &) = delete;
    ProgramSeats &operator=(const ProgramSeats &) = delete;

    // Sets up seats for `players` in `jobs` game slots, with the limits,
    // sandbox and environment of `plan`. False, with a line said on `err`,
    // when they cannot be: `usage` is then set when the command line is at
    // fault (an --env name that is not set, no sandbox to be had).
    bool open(const RunPlan &plan, int jobs, std::vector<PlayerSpec> &players, std::ostream &err,
              bool *usage);

    const ProgramLaunch &launch() const { return programLaunch; }
    const std::string &scratch() const { return scratchSpace->path(); }
    InterruptGuard &guard() { return *interrupts; }

private:
    std::unique_ptr<ScratchSpace> scratchSpace;
    ProgramSetup setup;
    ProgramLaunch programLaunch;
    std::unique_ptr<InterruptGuard> interrupts;
};

}  // namespace arena
