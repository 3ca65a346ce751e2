// Loaded with LD_PRELOAD into a program under test, fails its writes to
// one file the way a disk that fills, a file system remounted read-only or
// a failing disk does, so that a test can fail the Nth write for N = 0, 1,
// 2, ... and see what the program made of it. Set by the environment:
//   ARENA_FAULT_FILE   the file (any path that leads to it)
//   ARENA_FAULT_CALL   "write" (the default) or "fdatasync"
//   ARENA_FAULT_AFTER  how many such calls on the file succeed first (0)
//   ARENA_FAULT_ERRNO  the error of every call after them: ENOSPC, EROFS or EIO
//   ARENA_FAULT_SHORT  "1": the first failing write writes half of its
//                      bytes and reports that, as a disk that fills does
// Without ARENA_FAULT_FILE nothing changes.
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<long> calls{0};

// Whether `fd` is the file whose calls of kind `call` fail.
bool targeted(int fd, const char *call) {
    const char *file = std::getenv("ARENA_FAULT_FILE");
    if (!file || !*file)
        return false;
    const char *kind = std::getenv("ARENA_FAULT_CALL");
    if (std::strcmp(kind && *kind ? kind : "write", call) != 0)
        return false;
    struct stat target;
    struct stat own;
    return ::fstat(fd, &own) == 0 && S_ISREG(own.st_mode) && ::stat(file, &target) == 0 &&
           own.st_dev == target.st_dev && own.st_ino == target.st_ino;
}

int faultErrno() {
    const char *name = std::getenv("ARENA_FAULT_ERRNO");
    const std::string text = name ? name : "";
    if (text == "EROFS")
        return EROFS;
    if (text == "EIO")
        return EIO;
    return ENOSPC;
}

// How many calls before this one were made on the target; counts this one.
long counted() {
    const char *after = std::getenv("ARENA_FAULT_AFTER");
    return calls.fetch_add(1) - (after ? std::atol(after) : 0);
}

template <typename Function> Function next(const char *name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" ssize_t write(int fd, const void *data, size_t size) {
    static const auto real = next<ssize_t (*)(int, const void *, size_t)>("write");
    if (!targeted(fd, "write"))
        return real(fd, data, size);
    const long beyond = counted();
    if (beyond < 0)
        return real(fd, data, size);
    const char *partly = std::getenv("ARENA_FAULT_SHORT");
    if (beyond == 0 && partly && std::strcmp(partly, "1") == 0 && size > 1)
        return real(fd, data, size / 2);
    errno = faultErrno();
    return -1;
}

extern "C" int fdatasync(int fd) {
    static const auto real = next<int (*)(int)>("fdatasync");
    if (!targeted(fd, "fdatasync") || counted() < 0)
        return real(fd);
    errno = faultErrno();
    return -1;
}
