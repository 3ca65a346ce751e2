/*
 * Claims a range of user ids by taking an exclusive lock on a file named after the range's first
 * id. claim makes and checks the folder, then walks upward block by block until a lock is free.
 * The descriptor kept in `lock` is the claim itself: it stays open until the destructor closes it.
 */
#include "arena/play/uid_block.h"

#include <cerrno>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace arena {

UidBlock::~UidBlock() {
    if (lock >= 0)
        ::close(lock);
}

bool UidBlock::claim(std::uint32_t from, const std::string &lockDir, std::string *error) {
    if (::mkdir(lockDir.c_str(), 0700) != 0 && errno != EEXIST) {
        *error = "cannot make '" + lockDir + "': " + std::strerror(errno);
        return false;
    }
    // The locks count only if nobody but root can have made or changed
    // them.
    struct stat info;
    if (::lstat(lockDir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != 0 ||
        (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        *error = "'" + lockDir + "' is not a folder that only root may change";
        return false;
    }
    // (uid_t)-1 means "no change" and is nobody's.
    const std::uint64_t end = std::numeric_limits<std::uint32_t>::max();
    // Counting in 64 bits keeps first + kSize from wrapping near the top of the 32-bit ids. As a
    // block must end at or below 4294967295, its last id is at most 4294967294.
    for (std::uint64_t first = from; first + kSize <= end; first += kSize) {
        const std::string path = lockDir + "/uids-" + std::to_string(first) + ".lock";
        const int file = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (file < 0) {
            *error = "cannot open '" + path + "': " + std::strerror(errno);
            return false;
        }
        if (::flock(file, LOCK_EX | LOCK_NB) == 0) {
            lock = file;
            start = static_cast<std::uint32_t>(first);
            return true;
        }
        // Saved before close can change errno. EWOULDBLOCK means that the block is held elsewhere
        // and the next is tried; other reasons end the search.
        const int reason = errno;
        ::close(file);
        if (reason != EWOULDBLOCK) {
            *error = "cannot lock '" + path + "': " + std::strerror(reason);
            return false;
        }
    }
    *error = "every block of user ids from " + std::to_string(from) + " on is taken";
    return false;
}

}  // namespace arena
