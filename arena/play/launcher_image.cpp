#include "arena/play/launcher_image.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#ifndef MFD_EXEC
#define MFD_EXEC 0x0010U
#endif

namespace arena {

namespace {

// Copies the whole of `from` into `to`; false with errno set when it
// cannot.
bool copyAll(int from, int to) {
    char block[65536];
    for (;;) {
        const ssize_t got = ::read(from, block, sizeof block);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        for (ssize_t written = 0; written < got;) {
            const ssize_t count =
                ::write(to, block + written, static_cast<std::size_t>(got - written));
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                return false;
            written += count;
        }
    }
}

}  // namespace

std::shared_ptr<const LauncherImage> LauncherImage::read(const std::string &path,
                                                         std::string *error) {
    const auto fail = [&](const char *what, int reason) {
        *error = std::string(what) + " the launcher '" + path + "': " + std::strerror(reason);
        return nullptr;
    };
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return fail("cannot read", errno);
    // A kernel that may refuse to run memory made without MFD_EXEC is told
    // that this is meant to run; an older one knows no such flag.
    int copy = ::memfd_create("arena-launch", MFD_CLOEXEC | MFD_ALLOW_SEALING | MFD_EXEC);
    if (copy < 0 && errno == EINVAL)
        copy = ::memfd_create("arena-launch", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (copy < 0) {
        const int reason = errno;
        ::close(file);
        return fail("cannot hold a copy of", reason);
    }
    const bool copied = copyAll(file, copy);
    int reason = errno;
    ::close(file);
    // Sealed: not even the arena can change it from here on.
    if (copied &&
        ::fcntl(copy, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) == 0)
        return std::shared_ptr<const LauncherImage>(new LauncherImage(copy, path));
    if (copied)
        reason = errno;
    ::close(copy);
    return fail("cannot copy", reason);
}

LauncherImage::~LauncherImage() {
    ::close(fd);
}

}  // namespace arena
