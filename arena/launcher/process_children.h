#pragma once

// Reading a process's children from /proc, shared by the arena and its
// launcher (which needs nothing but the C library).

#include <cstdio>
#include <string>
#include <vector>

#include <sys/types.h>

namespace arena::launch {

// Appends the children of one thread, as /proc lists them in `childrenFile`
// ("/proc/self/task/TID/children"), to `pids`.
inline void readChildren(const std::string &childrenFile, std::vector<pid_t> &pids) {
    FILE *file = std::fopen(childrenFile.c_str(), "re");
    if (!file)
        return;
    long pid;
    while (std::fscanf(file, "%ld", &pid) == 1)
        pids.push_back(static_cast<pid_t>(pid));
    std::fclose(file);
}

}  // namespace arena::launch
