#include "arena/launcher/file_tree.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace arena::launch {

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    void reset(int other = -1) {
        if (fd >= 0)
            ::close(fd);
        fd = other;
    }
    int get() const { return fd; }

private:
    int fd;
};

bool fail(std::string *error, const std::string &what, const std::string &path) {
    *error = what + " '" + path + "': " + std::strerror(errno);
    return false;
}

// Opens the directory `name` in `parent`, never through a link. One that a
// program made unreadable (mode 000, or no read or search right) is given
// its owner's rights back first: through a descriptor that names the very
// directory, so that nothing put under the name meanwhile is changed.
int openDirectoryAt(int parent, const char *name) {
    const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    const int fd = ::openat(parent, name, flags);
    if (fd >= 0 || errno != EACCES)
        return fd;
    const Descriptor path(::openat(parent, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (path.get() < 0)
        return -1;
    const std::string self = "/proc/self/fd/" + std::to_string(path.get());
    if (::chmod(self.c_str(), S_IRWXU) != 0)
        return -1;
    return ::openat(parent, name, flags);
}

// The names in the open directory `fd`, but "." and "..".
bool listNames(int fd, std::vector<std::string> &names) {
    const int listing = ::dup(fd);
    if (listing < 0)
        return false;
    DIR *entries = ::fdopendir(listing);
    if (!entries) {
        ::close(listing);
        return false;
    }
    ::rewinddir(entries);
    while (const dirent *entry = ::readdir(entries)) {
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
            names.push_back(name);
    }
    ::closedir(entries);
    return true;
}

// One directory on the way down: its name in its parent, and the
// subdirectories it still holds.
struct Level {
    std::string name;
    std::vector<std::string> subdirectories;
};

// Unlinks everything in `fd` that is not a directory and lists what is.
bool emptyOfFiles(int fd, Level &level) {
    // A program may have made it unwritable.
    ::fchmod(fd, S_IRWXU);
    std::vector<std::string> names;
    if (!listNames(fd, names))
        return false;
    bool ok = true;
    for (const std::string &name : names) {
        struct stat info;
        if (::fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(info.st_mode))
            level.subdirectories.push_back(name);
        else if (::unlinkat(fd, name.c_str(), 0) != 0)
            ok = false;
    }
    return ok;
}

// Empties the open directory `top` and removes its subdirectories with all
// they hold; with `name`, also removes `top` itself, `name` in `parent`.
// The walk keeps the names still to visit and never more than one open
// directory besides `top`, so a tree as deep as a program cares to make
// costs no stack and no descriptors.
bool removeBelow(int top, int parent, const std::string *name) {
    Level root{name ? *name : std::string(), {}};
    if (!emptyOfFiles(top, root))
        return false;
    std::vector<Level> path;
    path.push_back(std::move(root));
    Descriptor current(::dup(top));
    if (current.get() < 0)
        return false;
    while (!path.empty()) {
        Level &level = path.back();
        if (!level.subdirectories.empty()) {
            const std::string child = level.subdirectories.back();
            level.subdirectories.pop_back();
            const int fd = openDirectoryAt(current.get(), child.c_str());
            if (fd < 0) {
                if (::unlinkat(current.get(), child.c_str(), 0) != 0)
                    return false;
                continue;  // it was replaced by something else
            }
            current.reset(fd);
            path.push_back({child, {}});
            if (!emptyOfFiles(current.get(), path.back()))
                return false;
            continue;
        }
        const std::string done = level.name;
        path.pop_back();
        if (path.empty())
            return !name || ::unlinkat(parent, done.c_str(), AT_REMOVEDIR) == 0;
        const int up = ::openat(current.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (up < 0)
            return false;
        current.reset(up);
        if (::unlinkat(current.get(), done.c_str(), AT_REMOVEDIR) != 0)
            return false;
    }
    return true;
}

}  // namespace

bool removeName(const std::string &dir, const std::string &name, std::string *error) {
    const std::string path = dir + "/" + name;
    struct stat info;
    // Most often nothing lies there, or a file: that costs no descriptor.
    if (::fstatat(AT_FDCWD, path.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0
            ? errno == ENOENT
            : !S_ISDIR(info.st_mode) && ::unlinkat(AT_FDCWD, path.c_str(), 0) == 0)
        return true;
    const Descriptor folder(openDirectoryAt(AT_FDCWD, dir.c_str()));
    if (folder.get() < 0)
        return fail(error, "cannot open the folder", dir);
    if (::fstatat(folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return true;
        return fail(error, "cannot look at", path);
    }
    bool removed = false;
    if (S_ISDIR(info.st_mode)) {
        const Descriptor top(openDirectoryAt(folder.get(), name.c_str()));
        removed = top.get() >= 0 && removeBelow(top.get(), folder.get(), &name);
    } else {
        removed = ::unlinkat(folder.get(), name.c_str(), 0) == 0;
    }
    return removed || fail(error, "cannot remove", path);
}

bool emptyFolder(const std::string &dir, std::string *error) {
    const Descriptor folder(openDirectoryAt(AT_FDCWD, dir.c_str()));
    if (folder.get() < 0)
        return fail(error, "cannot open the folder", dir);
    return removeBelow(folder.get(), AT_FDCWD, nullptr) || fail(error, "cannot empty", dir);
}

bool folderExceeds(const std::string &dir, const FolderLimit &limit) {
    std::uint64_t bytes = 0;
    std::uint64_t files = 0;
    std::vector<Level> path;
    Descriptor current(openDirectoryAt(AT_FDCWD, dir.c_str()));
    if (current.get() < 0)
        return false;
    path.push_back({std::string(), {}});
    // Counts the names in `current` into the walk's sums and lists its
    // subdirectories in `level`; true once the limit is passed.
    const auto count = [&](Level &level) {
        std::vector<std::string> names;
        listNames(current.get(), names);
        for (const std::string &name : names) {
            struct stat info;
            if (::fstatat(current.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            bytes += static_cast<std::uint64_t>(info.st_blocks) * 512;
            if (++files > limit.files || bytes > limit.bytes)
                return true;
            if (S_ISDIR(info.st_mode))
                level.subdirectories.push_back(name);
        }
        return false;
    };
    if (count(path.back()))
        return true;
    while (!path.empty()) {
        Level &level = path.back();
        if (level.subdirectories.empty()) {
            path.pop_back();
            if (path.empty())
                break;
            const int up = ::openat(current.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (up < 0)
                break;
            current.reset(up);
            continue;
        }
        const std::string child = level.subdirectories.back();
        level.subdirectories.pop_back();
        const int fd = openDirectoryAt(current.get(), child.c_str());
        if (fd < 0)
            continue;
        current.reset(fd);
        path.push_back({child, {}});
        if (count(path.back()))
            return true;
    }
    return false;
}

}  // namespace arena::launch
