#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace arena {

class LauncherImage;

// Whether TMPDIR names a directory for the games; says why not on `err`.
bool temporaryDirectoryOk(std::ostream &err);

// A directory of the arena's own (mode 0700) in $TMPDIR (or /tmp), in which
// each game gets a folder for its seats. It goes when the object does,
// whatever its programs left in it, and, once `removeWhenArenaEnds` was
// called, even when the arena is killed.
class ScratchSpace {
public:
    ScratchSpace();
    ~ScratchSpace();
    ScratchSpace(const ScratchSpace &) = delete;
    ScratchSpace &operator=(const ScratchSpace &) = delete;

    // Empty when the directory could not be made.
    const std::string &path() const { return root; }

    // Leaves `launcher` waiting on a pipe that only this process holds
    // open: when the arena ends in any way, even by SIGKILL, it removes the
    // directory, and each of `alsoFolders` (the run's cgroups, leaves
    // first). (A run that ends normally removes them first itself.) It gets
    // nothing of the arena's environment.
    void removeWhenArenaEnds(const LauncherImage &launcher,
                             const std::vector<std::string> &alsoFolders = {}) const;

private:
    std::string root;
};

}  // namespace arena
