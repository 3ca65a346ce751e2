#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace arena {

// What --sandbox gives each program: limits, and where it may write.
struct SandboxLimits {
    std::uint64_t memoryMiB = 2048;  // address space of each process
    std::uint64_t cpuSeconds = 10;   // CPU time of each process
    std::uint64_t fileMiB = 64;      // largest file it may write
    std::uint64_t processes = 128;   // processes and threads of its user
    // When the arena runs as root, the programs of game slot s run as user
    // and group uidBase + 2 s + team, so that no two seats share a process
    // count, and root's exemption from that count does not apply.
    std::uint32_t uidBase = 1900000000;
};

// The sandbox of one seat of one game.
struct SandboxSeat {
    std::string seatDir;  // the only place it may write
    // Shown read-only, although /tmp is private: the folders of the
    // program's own files.
    std::vector<std::string> visible;
    std::vector<std::string> hidden;       // made empty inside: the arena's folders and records
    std::vector<std::string> hiddenFiles;  // files made empty inside: the arena's results
    bool asRoot = false;                   // the arena runs as root
    std::uint32_t uid = 0;                 // the program's user, when asRoot
};

// The bubblewrap command line, up to and including "--", that runs what
// follows it in the seat's sandbox: its own PID, network, IPC and UTS
// namespaces, a fresh /proc and /dev, a private /tmp, the whole file system
// read-only except the seat's folder, and death with the arena.
std::vector<std::string> sandboxArguments(const std::string &bwrap, const SandboxSeat &seat);

// The arguments that make the launcher apply the limits (and, as root,
// switch to the seat's user) to the program.
std::vector<std::string> limitArguments(const SandboxLimits &limits, const SandboxSeat &seat);

// The bubblewrap program on the PATH, or empty.
std::string findBubblewrap();

// Checks that bubblewrap can make its namespaces here, by running `true`
// inside a sandbox like the games' own. False, with the reason in one line
// in `error`, when it cannot.
bool checkSandbox(const std::string &bwrap, const std::string &scratchDir, std::string *error);

}  // namespace arena
