#pragma once

#include "arena/plan/player_command.h"
#include "arena/play/launcher_image.h"
#include "arena/play/sandbox.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace arena {

class SeatCgroups;

// A player of the run as its games run it: as the plan has it, and for a
// program in a sandbox what the sandbox shows.
struct PlayerSpec : PlannedPlayer {
    // For a program in a sandbox: the paths of its command that its
    // sandbox shows (sandbox.h's shownPaths); empty for the paths its
    // command names alone.
    std::vector<std::string> shown = {};
    // The folders of those paths that its sandbox does not show, and why.
    std::vector<HiddenFolder> hidden = {};
};

// The environment every program gets unless --env says otherwise.
std::vector<std::string> baseEnvironment();

// How the programs of a run are started.
struct ProgramLaunch {
    std::shared_ptr<const LauncherImage> launcher;  // the launcher program
    // What every program's environment holds besides HOME and TMPDIR (its
    // folder): PATH, LANG and whatever --env passes, NAME=VALUE.
    std::vector<std::string> environment = baseEnvironment();
    // What every program may use: time, standard error kept and its
    // folder's space always, the rest in a sandbox.
    ProgramLimits limits;
    // The processors of each game slot (processor_slots.h); empty: all.
    std::vector<std::vector<int>> slotProcessors;
    // When not empty, every program runs in a sandbox made by this bubblewrap.
    std::string bwrap;
    std::uint32_t firstUid = 0;            // as root: the seats' user ids start here
    const SeatCgroups *cgroups = nullptr;  // each seat's cgroup, where there are any
};

}  // namespace arena
