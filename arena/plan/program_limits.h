#pragma once

#include "referee/players/tincta_logic_team01.h"

#include <cstdint>

namespace arena {

// What each program of a run may use, and the one place that gives the
// arena's defaults: the command line starts from them, and every part that
// runs a program is handed the run's own. The start and move limits are
// the referee's.
struct ProgramLimits {
    int startLimitMs = tincta::ProgramSettings().startLimitMs;  // to start
    int moveLimitMs = tincta::ProgramSettings().moveLimitMs;    // then to answer
    // Bytes kept of each program's standard error in a game.
    std::uintmax_t stderrLimit = 1024 * 1024;
    // What each seat's folder may hold, in MiB and 64 files for each MiB
    // (seatFiles).
    std::uint64_t diskMiB = 64;

    // In a sandbox: memory of the seat's whole tree (its file system's files
    // among it) where the arena may make a cgroup for it; else of each
    // process's address space.
    std::uint64_t memoryMiB = 2048;
    std::uint64_t cpuSeconds = 10;  // CPU time of each process
    std::uint64_t fileMiB = 64;     // largest file it may write
    // Processes and threads of the seat: of its cgroup, or of its user,
    // which is the seat's own.
    std::uint64_t processes = 128;
    // When the arena runs as root, the programs of game slot s run as user
    // and group base + 2 s + team, base being the start of a block of user
    // ids that no other arena on the machine holds at the same time, looked
    // for from uidBase on.
    std::uint32_t uidBase = 1900000000;
};

// The files that a seat's folder holds at most: 64 for each MiB.
inline std::uint64_t seatFiles(std::uint64_t diskMiB) {
    return 64 * diskMiB;
}

}  // namespace arena
