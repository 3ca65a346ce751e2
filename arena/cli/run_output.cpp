#include "arena/cli/run_output.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ostream>

#include <stdlib.h>
#include <unistd.h>

namespace arena {

bool flushed(std::ostream &out, std::string *error) {
    // The stream keeps only that it failed; the system's reason is in errno
    // right after the write or the flush that failed.
    if (out)
        errno = 0;
    out.flush();
    if (out)
        return true;
    *error = errno != 0 ? std::strerror(errno) : "the output stream failed";
    return false;
}

bool makeOutDir(const std::string &dir, std::string *error) {
    std::error_code failure;
    std::filesystem::create_directories(dir, failure);
    if (failure || !std::filesystem::is_directory(dir)) {
        *error = "cannot make directory '" + dir +
                 "': " + (failure ? failure.message() : "not a directory");
        return false;
    }
    // A folder that takes no records is found out here, not after the
    // first game.
    std::string probe = dir + "/.arena-probe-XXXXXX";
    const int descriptor = ::mkstemp(probe.data());
    if (descriptor < 0) {
        *error = "cannot write in directory '" + dir + "': " + std::strerror(errno) +
                 "; give --out a directory you may write";
        return false;
    }
    ::close(descriptor);
    ::unlink(probe.c_str());
    return true;
}

}  // namespace arena
