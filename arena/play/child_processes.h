#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace arena {

// The arena's own children. The arena is a child subreaper, so a process
// that a program left behind after its launcher died is handed to the
// arena rather than escaping; every child that the arena did not start
// itself is such a stray, and is killed.

// Makes this process a child subreaper. Once per run, before any game.
void becomeSubreaper();

// What a new child gets as its standard error, its descriptor 3 and its
// descriptor 4; every other descriptor is closed in it, so it inherits
// nothing else of the arena. Its standard input and output are the null
// device, and so is its standard error when left at -1; a control or an
// image left at -1 is not there.
struct ChildStreams {
    int error = -1;
    int control = -1;
    // An open program file, at descriptor 4 (launch::kImageFd).
    int image = -1;
    // The child runs the image itself; argv[0] only names it.
    bool runImage = false;
};

// Where a new child runs, beyond its streams; inherited by all it starts.
struct ChildPlacement {
    // Its environment, NAME=VALUE; null: the arena's own.
    const std::vector<std::string> *environment = nullptr;
    std::vector<int> processors;  // the processors it may run on; empty: the arena's
    // Open "cgroup.procs" files of the cgroups it joins before it runs.
    std::vector<int> cgroups;
};

// Starts `argv` (argv[0] a path) in `dir` (when not empty), in a process
// group of its own, and counts it among the arena's own children. The
// process id, or -1 with errno set.
pid_t startChild(const std::vector<std::string> &argv, const std::string &dir,
                 const ChildStreams &streams, const ChildPlacement &placement = {});

// Waits for a child that startChild started and forgets it; with `kill`
// it is killed first. Then kills every stray. Returns its wait status.
int endChild(pid_t pid, bool kill);

// Kills and reaps every child of this process that startChild did not start.
void killStrays();

}  // namespace arena
