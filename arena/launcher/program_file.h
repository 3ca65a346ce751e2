#pragma once

// Finding a program as a shell would, shared by the arena and its launcher.

#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace arena::launch {

// The program file that `name` runs: a name with a "/" as it stands, any
// other the first executable regular file of that name on the PATH. Empty
// when there is none.
inline std::string programFile(const std::string &name) {
    if (name.find('/') != std::string::npos)
        return name;
    const char *path = std::getenv("PATH");
    const std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        const std::string dir = end > start ? dirs.substr(start, end - start) : ".";
        const std::string candidate = dir + "/" + name;
        struct stat info;
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return std::string();
}

}  // namespace arena::launch
