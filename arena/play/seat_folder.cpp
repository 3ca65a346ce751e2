#include "seat_folder.h"

#include "exchange_files.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace arena {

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

int openDirectoryAt(int parent, const char *name) {
    return ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// One directory on the way down: its name in its parent, and the
// subdirectories it still holds.
struct Level {
    std::string name;
    std::vector<std::string> subdirectories;
};

// Unlinks everything in `fd` that is not a directory and lists what is.
bool emptyOfFiles(int fd, Level &level) {
    const int listing = ::dup(fd);
    if (listing < 0)
        return false;
    DIR *entries = ::fdopendir(listing);
    if (!entries) {
        ::close(listing);
        return false;
    }
    bool ok = true;
    while (const dirent *entry = ::readdir(entries)) {
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        struct stat info;
        if (::fstatat(fd, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(info.st_mode))
            level.subdirectories.push_back(name);
        else if (::unlinkat(fd, name, 0) != 0)
            ok = false;
    }
    ::closedir(entries);
    return ok;
}

// Removes the directory `name` in `parent` with all it holds. The walk keeps
// the names still to visit, never more than one open directory, so a tree
// as deep as a program cares to make costs no stack and no descriptors.
bool removeTree(int parent, const std::string &name) {
    Descriptor current(openDirectoryAt(parent, name.c_str()));
    if (current.get() < 0)
        return false;
    std::vector<Level> path;
    path.push_back({name, {}});
    ::fchmod(current.get(), S_IRWXU);  // a program may have made it read-only
    if (!emptyOfFiles(current.get(), path.back()))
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
            ::fchmod(current.get(), S_IRWXU);
            if (!emptyOfFiles(current.get(), path.back()))
                return false;
            continue;
        }
        const std::string done = level.name;
        path.pop_back();
        if (path.empty())
            return ::unlinkat(parent, done.c_str(), AT_REMOVEDIR) == 0;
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
    const Descriptor folder(openDirectoryAt(AT_FDCWD, dir.c_str()));
    if (folder.get() < 0)
        return fail(error, "cannot open the seat folder", dir);
    const std::string path = dir + "/" + name;
    struct stat info;
    if (::fstatat(folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return true;
        return fail(error, "cannot look at", path);
    }
    const bool removed = S_ISDIR(info.st_mode) ? removeTree(folder.get(), name)
                                               : ::unlinkat(folder.get(), name.c_str(), 0) == 0;
    return removed || fail(error, "cannot remove", path);
}

bool prepareSeatFolder(const std::string &dir, const std::string &text, std::string *error) {
    for (const char *name : {tincta::kFieldFile, tincta::kAnswerFile})
        if (!removeName(dir, name, error))
            return false;
    const std::string path = dir + "/" + tincta::kFieldFile;
    // O_EXCL: the name was cleared just now, so anything found there was put
    // there since, and is not written through.
    const Descriptor file(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (file.get() < 0)
        return fail(error, "cannot create", path);
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t count = ::write(file.get(), text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return fail(error, "cannot write", path);
        written += static_cast<std::size_t>(count);
    }
    return true;
}

std::optional<int> readSeatAnswer(const std::string &dir) {
    return tincta::readAnswerFile(dir + "/" + tincta::kAnswerFile, tincta::AnswerLinks::Refuse);
}

bool answerFileLeft(const std::string &dir) {
    struct stat info;
    return ::lstat((dir + "/" + tincta::kAnswerFile).c_str(), &info) == 0;
}

}  // namespace arena
