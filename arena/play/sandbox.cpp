#include "arena/play/sandbox.h"

#include "arena/launcher/program_file.h"
#include "arena/play/child_processes.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace arena {

namespace {

// The system's folders, shown read-only in every sandbox; on a merged /usr
// most of them are links into it, and are made so inside too.
constexpr const char *kSystemFolders[] = {"/usr",   "/bin",   "/sbin",   "/lib",
                                          "/lib32", "/lib64", "/libx32", "/etc"};

// The devices a program may open.
constexpr const char *kDevices[] = {"/dev/null", "/dev/zero", "/dev/full", "/dev/random",
                                    "/dev/urandom"};

// Places that many share, never shown as a program's folder: their files
// are not the program's.
constexpr const char *kSharedPlaces[] = {"/",    "/tmp",  "/var/tmp", "/home", "/root",
                                         "/run", "/var",  "/srv",     "/mnt",  "/media",
                                         "/opt", "/boot", "/dev",     "/proc", "/sys"};

// Whether `path` is `folder` or lies below it.
bool within(const std::string &path, const std::string &folder) {
    if (folder == "/")
        return true;
    return path == folder || (path.size() > folder.size() && path[folder.size()] == '/' &&
                              path.compare(0, folder.size(), folder) == 0);
}

// Already in every sandbox, or made afresh there.
bool inSystemFolder(const std::string &path) {
    for (const char *folder : kSystemFolders)
        if (within(path, folder))
            return true;
    return within(path, "/dev") || within(path, "/proc");
}

// The path with every link resolved, for comparing places; as it stands
// when it cannot be resolved.
std::string real(const std::string &path) {
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(path, error);
    return error ? path : resolved.string();
}

bool isSharedPlace(const std::string &folder) {
    for (const char *place : kSharedPlaces)
        if (folder == place || folder == real(place))
            return true;
    // A home folder, the organiser's or a folder above it.
    const char *home = std::getenv("HOME");
    return home && *home && within(real(home), folder);
}

}  // namespace

std::vector<std::string> sandboxArguments(const std::string &bwrap, const SandboxSeat &seat) {
    // The command is the first process of its PID namespace: no
    // process of bubblewrap's own, which would run under the program's
    // user without its filter, is left in the program's reach.
    std::vector<std::string> args = {
        bwrap,           "--die-with-parent", "--new-session", "--unshare-pid",        "--as-pid-1",
        "--unshare-net", "--unshare-ipc",     "--unshare-uts", "--unshare-cgroup-try",
    };
    // The launcher bounds the seat's file system and then gives up what it
    // does not need; the program itself has no capability.
    if (seat.asRoot) {
        // As root the launcher also runs the program as the seat's user,
        // ends that user's processes and clears whatever they left.
        for (const char *capability : {"CAP_SETUID", "CAP_SETGID", "CAP_KILL", "CAP_DAC_OVERRIDE",
                                       "CAP_FOWNER", "CAP_SYS_ADMIN"})
            args.insert(args.end(), {"--cap-add", capability});
    } else {
        args.insert(args.end(), {"--unshare-user", "--cap-add", "CAP_SYS_ADMIN"});
    }
    for (const char *folder : kSystemFolders) {
        struct stat info;
        if (::lstat(folder, &info) != 0)
            continue;
        if (S_ISLNK(info.st_mode)) {
            std::error_code error;
            const fs::path target = fs::read_symlink(folder, error);
            if (!error)
                args.insert(args.end(), {"--symlink", target.string(), folder});
        } else if (S_ISDIR(info.st_mode)) {
            args.insert(args.end(), {"--ro-bind", folder, folder});
        }
    }
    // No /dev of bubblewrap's own: that would need a nested user namespace,
    // in which the launcher could not bound the seat's file system.
    args.insert(args.end(), {"--proc", "/proc", "--perms", "0755", "--dir", "/dev"});
    for (const char *device : kDevices)
        args.insert(args.end(), {"--dev-bind", device, device});
    for (const auto &[target, link] : {std::pair{"/proc/self/fd", "/dev/fd"},
                                       {"/proc/self/fd/0", "/dev/stdin"},
                                       {"/proc/self/fd/1", "/dev/stdout"},
                                       {"/proc/self/fd/2", "/dev/stderr"},
                                       // POSIX shared memory counts as the seat's files.
                                       {kSandboxSeatDir, "/dev/shm"}})
        args.insert(args.end(), {"--symlink", target, link});
    args.insert(args.end(), {"--size", std::to_string(seat.seatBytes), "--perms", "1777", "--tmpfs",
                             kSandboxSeatDir});

    // Each shown path at its own place, below folders that everyone may
    // pass (a program's user may be another than the arena's). Parents
    // first, and nothing below a folder that is shown whole.
    std::vector<std::string> shown = seat.shown;
    std::sort(shown.begin(), shown.end());
    std::set<std::string> made = {"/", kSandboxSeatDir};
    std::vector<std::string> bound;
    for (const std::string &path : shown) {
        if (std::any_of(bound.begin(), bound.end(),
                        [&path](const std::string &folder) { return within(path, folder); }))
            continue;
        const fs::path parent = fs::path(path).parent_path();
        fs::path step;
        for (const fs::path &part : parent) {
            step /= part;
            const std::string folder = step.string();
            if (made.insert(folder).second)
                args.insert(args.end(), {"--perms", "0755", "--dir", folder});
        }
        args.insert(args.end(), {"--ro-bind", path, path});
        bound.push_back(path);
    }
    // The keys of the machine's users are no business of the program's.
    args.insert(args.end(), {"--ro-bind", "/dev/null", "/proc/keys", "--ro-bind", "/dev/null",
                             "/proc/key-users"});
    args.insert(args.end(), {"--remount-ro", "/", "--chdir", kSandboxSeatDir, "--"});
    return args;
}

std::vector<std::string> namedPaths(const std::vector<std::string> &words,
                                    const std::string &programFile) {
    std::vector<std::string> paths;
    std::vector<std::string> candidates = words;
    candidates.push_back(programFile);
    for (const std::string &word : candidates) {
        std::error_code error;
        if (word.empty() || word[0] != '/' || !fs::exists(word, error))
            continue;
        const std::string path = fs::path(word).lexically_normal().string();
        if (!inSystemFolder(real(path)) &&
            std::find(paths.begin(), paths.end(), path) == paths.end())
            paths.push_back(path);
    }
    return paths;
}

std::vector<std::string> shownPaths(const std::vector<std::string> &own,
                                    const std::vector<std::string> &others,
                                    const std::vector<std::string> &arena,
                                    std::vector<HiddenFolder> *hidden) {
    std::vector<std::string> shown = own;
    std::vector<std::string> otherPlaces;
    for (const std::string &path : others)
        otherPlaces.push_back(real(path));
    std::vector<std::string> arenaPlaces;
    for (const std::string &path : arena)
        arenaPlaces.push_back(real(path));
    const auto hide = [hidden](const std::string &folder, HiddenFolder::Why why) {
        if (hidden && std::none_of(hidden->begin(), hidden->end(),
                                   [&folder](const HiddenFolder &h) { return h.folder == folder; }))
            hidden->push_back({folder, why});
    };
    for (const std::string &path : own) {
        const std::string folder = fs::path(path).parent_path().string();
        const std::string place = real(folder);
        if (folder.empty() || inSystemFolder(place))
            continue;
        if (isSharedPlace(place)) {
            hide(folder, HiddenFolder::Why::SharedPlace);
            continue;
        }
        const auto inside = [&place](const std::string &other) { return within(other, place); };
        if (std::any_of(otherPlaces.begin(), otherPlaces.end(), inside)) {
            hide(folder, HiddenFolder::Why::OtherPlayers);
            continue;
        }
        if (std::any_of(arenaPlaces.begin(), arenaPlaces.end(), inside)) {
            hide(folder, HiddenFolder::Why::ArenaPlaces);
            continue;
        }
        if (std::find(shown.begin(), shown.end(), folder) == shown.end())
            shown.push_back(folder);
    }
    return shown;
}

std::vector<std::string> limitArguments(const ProgramLimits &limits, bool asRoot,
                                        std::uint32_t uid) {
    std::vector<std::string> args;
    if (asRoot)
        args.insert(args.end(), {"--uid", std::to_string(uid), "--gid", std::to_string(uid)});
    const std::uint64_t mib = 1024 * 1024;
    args.insert(args.end(), {"--limit", "as=" + std::to_string(limits.memoryMiB * mib)});
    args.insert(args.end(), {"--limit", "cpu=" + std::to_string(limits.cpuSeconds)});
    args.insert(args.end(), {"--limit", "fsize=" + std::to_string(limits.fileMiB * mib)});
    args.insert(args.end(), {"--limit", "nproc=" + std::to_string(limits.processes)});
    return args;
}

std::string findBubblewrap() {
    return launch::programFile("bwrap");
}

bool checkSandbox(const std::string &bwrap, std::string *error) {
    if (bwrap.empty()) {
        *error = "bubblewrap (bwrap) is not installed; install it (Debian package bubblewrap)";
        return false;
    }
    SandboxSeat seat;
    seat.asRoot = ::geteuid() == 0;
    std::vector<std::string> argv = sandboxArguments(bwrap, seat);
    argv.push_back("/usr/bin/true");

    // bubblewrap says in one line why it could not make its namespaces.
    int messages[2];
    if (::pipe2(messages, O_CLOEXEC) != 0) {
        *error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return false;
    }
    ChildStreams streams;
    streams.error = messages[1];
    const pid_t pid = startChild(argv, std::string(), streams);
    ::close(messages[1]);
    std::string said;
    char buffer[512];
    ssize_t got;
    while ((got = ::read(messages[0], buffer, sizeof buffer)) > 0 && said.size() < 4096)
        said.append(buffer, static_cast<std::size_t>(got));
    ::close(messages[0]);
    if (pid < 0) {
        *error = std::string("cannot start bubblewrap: ") + std::strerror(errno);
        return false;
    }
    const int status = endChild(pid, false);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return true;
    while (!said.empty() && (said.back() == '\n' || said.back() == '\r'))
        said.pop_back();
    const std::size_t line = said.find('\n');
    if (line != std::string::npos)
        said.resize(line);
    *error =
        "bubblewrap cannot make its sandbox here" + (said.empty() ? std::string() : ": " + said);
    return false;
}

}  // namespace arena
