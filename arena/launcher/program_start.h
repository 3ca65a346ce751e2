#pragma once

// Starting a player program the cheapest sound way: everything it needs is
// made once per game, and each turn's start is one clone that shares the
// launcher's memory and waits for the exec (as vfork does), in which the
// child makes system calls only: no allocation, no lock, no library state.
// The seccomp filter is the launcher's own, installed once, which every
// child inherits: installing it afresh for each start would cost more than
// the start itself.

#include "arena/launcher/launch_protocol.h"

#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/types.h>

namespace arena::launch {

struct ResourceLimit {
    int resource;
    rlim_t value;
};

// How the program starts, the same in every turn of a game.
struct ProgramImage {
    std::string file;                   // the program file, resolved once
    std::vector<std::string> argv;      // its arguments, argv[0] first
    std::vector<std::string> environ;   // NAME=VALUE, all it gets
    std::vector<ResourceLimit> limits;  // set on the program only
    long uid = -1;                      // run as this user and group, when >= 0
    long gid = -1;
    // Root keeps its rights but for looking into other processes, which
    // would reach the launcher's memory.
    bool dropPtrace = false;
};

// Why a start failed: the errno, and the step that failed, the program's
// own exec or one of the launcher's before it.
struct StartFailure {
    int error = 0;
    StartStep step = CloneStep;
};

// The image with every pointer the child uses laid out beforehand.
class PreparedStart {
public:
    explicit PreparedStart(ProgramImage image);
    PreparedStart(const PreparedStart &) = delete;
    PreparedStart &operator=(const PreparedStart &) = delete;

    // Starts the program with `output` as its standard output (its other
    // streams are the launcher's 0 and 2), in a session of its own; it
    // inherits the launcher's session keyring. The process id,
    // or -1 with `failure` saying what failed (the program is then already
    // reaped).
    pid_t start(int output, StartFailure *failure);

private:
    static int child(void *self);

    ProgramImage own;
    std::vector<char *> argv;
    std::vector<char *> envp;
    int output = -1;
    pid_t launcher = 0;    // the process that starts the program
    StartFailure failure;  // written by the child, read once it has gone on
    std::vector<char> stack;
};

}  // namespace arena::launch
