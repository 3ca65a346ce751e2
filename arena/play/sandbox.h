#pragma once

#include "arena/plan/program_limits.h"

#include <cstdint>
#include <string>
#include <vector>

namespace arena {

// Where a sandboxed program runs: its folder, which is also its /tmp, a
// file system of its seat's own, bounded in bytes and files.
inline constexpr char kSandboxSeatDir[] = "/tmp";

// The sandbox of one seat of one game.
struct SandboxSeat {
    // Shown read-only where they lie: the files the program's command
    // names, and the folders that its sandbox may show of them.
    std::vector<std::string> shown;
    // The size of its file system.
    std::uint64_t seatBytes = ProgramLimits().diskMiB * 1024 * 1024;
    bool asRoot = false;  // the arena runs as root
};

// The bubblewrap command line, up to and including "--", that runs what
// follows it in the seat's sandbox as the first process of its own PID
// namespace (no process of bubblewrap's is left in there), with its own
// network, IPC and UTS namespaces, the system's folders (/usr, /bin, /lib*,
// /etc) and what the seat shows read-only, a fresh /proc, the null, zero,
// full and random devices, its own bounded /tmp as its folder, and death
// with the arena.
// Nothing else of the machine is there: no /home, /root, /run, /var, /srv,
// /mnt, /media, /opt, nor the arena's own folders.
std::vector<std::string> sandboxArguments(const std::string &bwrap, const SandboxSeat &seat);

// The paths outside the system's folders that a command names: every word
// that is an absolute path of an existing file or folder, and the program
// file that its first word runs.
std::vector<std::string> namedPaths(const std::vector<std::string> &words,
                                    const std::string &programFile);

// A folder of the paths that a player's command names which its sandbox
// does not show, and why: a program that needs its neighbours' files fails
// there for that.
struct HiddenFolder {
    enum class Why {
        SharedPlace,   // one of the machine's shared places, a home folder among them
        OtherPlayers,  // it holds what another player's command names too
        ArenaPlaces,   // it holds the arena's own places
    };
    std::string folder;
    Why why = Why::SharedPlace;
};

// What a player's sandbox shows of the paths its command names (`own`):
// each of them, and the folder of each when it is none of the machine's
// shared places (/, /tmp, /home, a home folder...), when no path that
// another player's command names (`others`) lies in or below it, and when
// none of the arena's own places (`arena`: its scratch directory, records
// and results) does. `hidden`, when not null, gets each folder left out,
// once, with the reason.
std::vector<std::string> shownPaths(const std::vector<std::string> &own,
                                    const std::vector<std::string> &others,
                                    const std::vector<std::string> &arena,
                                    std::vector<HiddenFolder> *hidden = nullptr);

// The arguments that make the launcher apply the limits (and, as root,
// switch to the seat's user `uid`) to the program.
std::vector<std::string> limitArguments(const ProgramLimits &limits, bool asRoot,
                                        std::uint32_t uid);

// The bubblewrap program on the PATH, or empty.
std::string findBubblewrap();

// Checks that bubblewrap can make its namespaces here, by running `true`
// inside a sandbox like the games' own. False, with the reason in one line
// in `error`, when it cannot.
bool checkSandbox(const std::string &bwrap, std::string *error);

}  // namespace arena
