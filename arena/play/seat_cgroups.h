#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace arena {

// A cgroup for each seat of each game slot, where the arena may make them,
// so that a seat's memory and processes are bounded for its whole tree:
// the launcher, the program and all it starts, and the files of its own
// file system, which are memory too. They are made below the arena's own
// cgroup: with cgroup v1 (the memory and, if mounted, the pids hierarchy)
// where it may make folders there, as root may; with cgroup v2 where its
// cgroup hands the memory and pids controllers on to children already,
// which a cgroup that holds the arena itself can do only as the root
// cgroup (not a delegated one, not a session's or a service's): untried,
// on a machine without cgroup v2. Elsewhere there are none, and the
// limits hold per process only.
class SeatCgroups {
public:
    // Cgroups for `seats` seats, each holding at most `memoryBytes` of
    // memory and `processes` processes and threads; null, with `why` saying
    // why, when the arena may make none here.
    static std::unique_ptr<SeatCgroups> make(int seats, std::uint64_t memoryBytes,
                                             std::uint64_t processes, std::string *why);
    // Removes them; their processes must have ended.
    ~SeatCgroups();
    SeatCgroups(const SeatCgroups &) = delete;
    SeatCgroups &operator=(const SeatCgroups &) = delete;

    // The cgroup.procs files of `seat`, open for writing, for a child to
    // join before it runs; the caller closes them. Empty when one does not
    // open.
    std::vector<int> openProcs(int seat) const;
    // Kills every process in `seat`'s cgroups, until none is left.
    void killAll(int seat) const;
    // Every folder made, leaves first, for the remover that outlives a
    // killed arena.
    std::vector<std::string> folders() const;
    // "v1" or "v2".
    const std::string &version() const { return kind; }

private:
    SeatCgroups() = default;

    std::string kind;
    std::vector<std::string> parents;             // made for the run, one per hierarchy
    std::vector<std::vector<std::string>> seats;  // each seat's folders, one per hierarchy
};

}  // namespace arena
