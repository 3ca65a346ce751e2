#pragma once

// The system calls that a player program may not make, as a seccomp filter
// that the launcher installs on itself, once it has set up the seat, and so
// in every program it starts. A denied call fails with an error, as it
// would for a process without the right, so that interpreters and runtimes
// that try one carry on.

#include <string>
#include <vector>

#include <linux/filter.h>
#include <sys/types.h>

namespace arena::launch {

// The processes that a program may not signal: its launcher, and the one
// above it (the arena; in a sandbox the launcher is the first process of
// its PID namespace, and none is above it there).
struct GuardedProcesses {
    pid_t launcher = 0;
    pid_t launcherGroup = 0;
    pid_t parent = 0;
    pid_t parentGroup = 0;
};

// The filter as a BPF program for seccomp(SECCOMP_SET_MODE_FILTER). False,
// with `error` saying why, when it cannot be built.
bool buildSeccompFilter(const GuardedProcesses &guarded, std::vector<sock_filter> *program,
                        std::string *error);

// Installs `program` on the calling process, with no_new_privs. False, with
// `error` saying why, when it cannot.
bool installSeccompFilter(const std::vector<sock_filter> &program, std::string *error);

}  // namespace arena::launch
