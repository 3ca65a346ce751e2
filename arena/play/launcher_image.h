#pragma once

#include <memory>
#include <string>

namespace arena {

// The launcher program as it was when the run started, held in sealed
// memory: every launcher of the run is started from it, never from the
// file by its name, so that a program that renames, replaces or rewrites
// the file on disk meanwhile changes nothing in this run. A program
// without a sandbox runs with the organiser's rights, and may reach the
// file; the copy it cannot reach.
class LauncherImage {
public:
    // A copy of the program file at `path`. Null, with `error` saying why
    // in one line, when it cannot be read or held.
    static std::shared_ptr<const LauncherImage> read(const std::string &path, std::string *error);

    ~LauncherImage();
    LauncherImage(const LauncherImage &) = delete;
    LauncherImage &operator=(const LauncherImage &) = delete;

    // The sealed copy, open and close-on-exec: a child is given it as its
    // descriptor kImageFd and runs it from there.
    int descriptor() const { return fd; }
    // Where it was read from: the name its processes show.
    const std::string &path() const { return from; }

private:
    LauncherImage(int fd, std::string from) : fd(fd), from(std::move(from)) {}

    int fd;
    std::string from;
};

}  // namespace arena
