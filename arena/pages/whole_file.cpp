/*
 * Writes a file under a temporary name and moves it over its target in a single rename. The
 * constructors open the temporary file, writes append to it, and the commit closes and renames it.
 * They share one error number: once it is set, later writes do nothing and the commit reports it.
 * Without a successful commit, the destructor removes the temporary file.
 */
#include "arena/pages/whole_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace arena {

namespace {

constexpr const char *kPartMark = ".part-";

// The process's umask, read where no other thread can be caught by it:
// setting it to read it would hand any file made meanwhile the wrong mode.
mode_t processUmask() {
    static const mode_t mask = [] {
        // Stays in force when the status file cannot be opened or has no such line.
        mode_t read = 022;
        if (std::FILE *status = std::fopen("/proc/self/status", "re")) {
            char line[256];
            unsigned value = 0;
            while (std::fgets(line, sizeof line, status))
                if (std::sscanf(line, "Umask: %o", &value) == 1)
                    read = static_cast<mode_t>(value);
            std::fclose(status);
        }
        return read;
    }();
    return mask;
}

}  // namespace

WholeFile::WholeFile(std::string target) : path(std::move(target)) {
    const std::size_t slash = path.rfind('/');
    const std::size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    // "out/index.html" gives "out/.index.html.part-XXXXXX"; mkostemp fills in the six X in place.
    // The same folder also means the same file system, which rename needs.
    partPath = path.substr(0, nameAt) + "." + path.substr(nameAt) + kPartMark + "XXXXXX";
    descriptor = ::mkostemp(partPath.data(), O_CLOEXEC);
    if (descriptor < 0) {
        failure = errno;
        // An empty name tells the destructor that there is nothing to unlink.
        partPath.clear();
        return;
    }
    // As a file written in place would be: readable by whoever may read
    // the folder, as the web server that publishes it.
    ::fchmod(descriptor, 0666 & ~processUmask());
}

WholeFile::WholeFile(std::string target, std::string part)
    : path(std::move(target)), partPath(std::move(part)) {
    // O_TRUNC drops what an earlier writer left under this name, and O_NOFOLLOW makes the open
    // fail on a symbolic link.
    descriptor =
        ::open(partPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (descriptor < 0) {
        failure = errno;
        partPath.clear();
    }
}

WholeFile::~WholeFile() {
    if (descriptor >= 0)
        ::close(descriptor);
    if (!partPath.empty())
        ::unlink(partPath.c_str());
}

bool WholeFile::write(std::string_view bytes) {
    // A single write may take only some of the bytes, so the rest is offered again.
    while (failure == 0 && !bytes.empty()) {
        const ssize_t wrote = ::write(descriptor, bytes.data(), bytes.size());
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            // A write of zero bytes sets no errno, so it is counted as a full disk.
            failure = wrote < 0 ? errno : ENOSPC;
            break;
        }
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return failure == 0;
}

bool WholeFile::commit(std::string *error) {
    // Closed before the rename, since some file systems report a failed write only here. The -1
    // keeps the destructor from closing it twice.
    if (descriptor >= 0) {
        if (::close(descriptor) != 0 && failure == 0)
            failure = errno;
        descriptor = -1;
    }
    if (failure == 0 && ::rename(partPath.c_str(), path.c_str()) != 0)
        failure = errno;
    if (failure != 0) {
        *error = "cannot write '" + path + "': " + std::strerror(failure);
        return false;
    }
    partPath.clear();
    return true;
}

bool writeWhole(const std::string &path, std::string_view text, std::string *error) {
    WholeFile file(path);
    // The result can be ignored: the commit reports the same failure.
    file.write(text);
    return file.commit(error);
}

bool isPartName(const std::string &name) {
    const std::size_t at = name.rfind(kPartMark);
    return !name.empty() && name[0] == '.' && at != std::string::npos &&
           name.size() == at + std::strlen(kPartMark) + 6;
}

}  // namespace arena
