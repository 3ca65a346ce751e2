/*
 * Bounds each seat's memory and processes with cgroup folders made below the arena's own cgroup,
 * which is found by matching /proc/self/mountinfo with /proc/self/cgroup. `make` takes the unified
 * hierarchy if it hands on both controllers, and otherwise the v1 memory hierarchy, with pids
 * where there is one. Each folder is recorded as soon as it exists, and joining, killing, listing
 * and removing all work from those records. A seat's processes must be gone before the object is,
 * since a cgroup that still holds one cannot be removed.
 */
#include "arena/play/seat_cgroups.h"

#include <csignal>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace arena {

namespace {

// Empty text gives no parts, and two separators in a row give an empty one.
std::vector<std::string> split(const std::string &text, char by) {
    std::vector<std::string> parts;
    std::istringstream stream(text);
    for (std::string part; std::getline(stream, part, by);)
        parts.push_back(part);
    return parts;
}

bool contains(const std::vector<std::string> &words, const std::string &word) {
    for (const std::string &w : words)
        if (w == word)
            return true;
    return false;
}

// Without O_CREAT a missing control file is a failure. The text goes in one write, because the
// kernel takes each write to a control file as a whole command and reports a refused value as that
// write's error.
bool writeFile(const std::string &path, const std::string &text) {
    const int file = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    const bool written =
        ::write(file, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return ::close(file) == 0 && written;
}

// A file that does not open reads as empty text, which callers take as "nothing listed".
std::string readFile(const std::string &path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

bool exists(const std::string &path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// The folder of this process's own cgroup in the hierarchy that holds
// `controller` (cgroup v1), or in the unified one (`controller` empty);
// empty when there is none.
std::string ownCgroup(const std::string &controller) {
    // Where each hierarchy is mounted, and which part of it.
    std::string mountPoint;
    std::string mountRoot;
    std::ifstream mounts("/proc/self/mountinfo");
    for (std::string line; std::getline(mounts, line) && mountPoint.empty();) {
        const std::vector<std::string> fields = split(line, ' ');
        // The number of optional fields before the "-" varies, so the type and options are counted
        // from the dash: type at +1, options at +3. The mount's root and mount point come before
        // them, always at 3 and 4.
        std::size_t dash = 0;
        while (dash < fields.size() && fields[dash] != "-")
            ++dash;
        if (dash < 5 || dash + 3 >= fields.size())
            continue;
        const std::string &type = fields[dash + 1];
        const bool wanted =
            controller.empty()
                ? type == "cgroup2"
                : type == "cgroup" && contains(split(fields[dash + 3], ','), controller);
        if (wanted) {
            mountRoot = fields[3];
            mountPoint = fields[4];
        }
    }
    if (mountPoint.empty())
        return std::string();
    std::ifstream groups("/proc/self/cgroup");
    for (std::string line; std::getline(groups, line);) {
        // For "4:memory:/games", `first` is 1 and `second` is 8, which gives the controllers
        // "memory" and the path "/games". The unified hierarchy's line has number 0 and no
        // controllers, as in "0::/games".
        const std::size_t first = line.find(':');
        const std::size_t second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos)
            continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const bool wanted = controller.empty()
                                ? line.compare(0, first, "0") == 0 && controllers.empty()
                                : contains(split(controllers, ','), controller);
        if (!wanted)
            continue;
        std::string path = line.substr(second + 1);
        // The mount may show only a part of the hierarchy, and the part above it has no path here.
        // With root "/box" mounted on "/cg", the cgroup "/box/a" is the folder "/cg/a"; one
        // outside "/box" cannot be reached.
        if (mountRoot != "/") {
            if (path.compare(0, mountRoot.size(), mountRoot) != 0)
                return std::string();
            path = path.substr(mountRoot.size());
        }
        // A lone "/" is dropped, so that names starting with a slash can be appended to the
        // result.
        return mountPoint + (path == "/" ? std::string() : path);
    }
    return std::string();
}

}  // namespace

std::unique_ptr<SeatCgroups> SeatCgroups::make(int seats, std::uint64_t memoryBytes,
                                               std::uint64_t processes, std::string *why) {
    // On every failed return below, this pointer's destructor removes the folders recorded so far.
    std::unique_ptr<SeatCgroups> made(new SeatCgroups);
    made->seats.resize(static_cast<std::size_t>(seats));
    // The process number keeps arenas that run at the same time apart: process 4242 gives seat 3
    // the folder "tincta-arena-4242/seat-3".
    const std::string name = "/tincta-arena-" + std::to_string(::getpid());
    const auto makeParent = [&made](const std::string &path) {
        // A folder that exists already counts as a failure and is not recorded, so the destructor
        // leaves it alone.
        if (::mkdir(path.c_str(), 0755) != 0)
            return false;
        made->parents.push_back(path);
        return true;
    };
    const auto makeSeats = [&](const std::string &parent,
                               const std::vector<std::pair<std::string, std::string>> &limits) {
        for (int seat = 0; seat < seats; ++seat) {
            const std::string dir = parent + "/seat-" + std::to_string(seat);
            if (::mkdir(dir.c_str(), 0755) != 0)
                return false;
            // Recorded before its limits are written, so that a refused limit does not leave the
            // folder behind.
            made->seats[static_cast<std::size_t>(seat)].push_back(dir);
            // A control file the kernel does not offer, such as the swap ones without swap
            // accounting, is passed over; one that is there must take its value.
            for (const auto &[file, value] : limits)
                if (exists(dir + "/" + file) && !writeFile(dir + "/" + file, value))
                    return false;
        }
        return true;
    };
    const std::string memory = std::to_string(memoryBytes);
    const std::string pids = std::to_string(processes);

    const std::string unified = ownCgroup("");
    // The controllers that the arena's cgroup enables for its children, separated by spaces. The
    // last word keeps the line's newline, which `handed` strips before it compares.
    const std::vector<std::string> handedOn =
        split(readFile(unified + "/cgroup.subtree_control"), ' ');
    const auto handed = [&handedOn](const char *controller) {
        for (std::string word : handedOn) {
            while (!word.empty() && word.back() == '\n')
                word.pop_back();
            if (word == controller)
                return true;
        }
        return false;
    };
    if (!unified.empty() && handed("memory") && handed("pids")) {
        made->kind = "v2";
        const std::string parent = unified + name;
        // The parent must hand the controllers on before the seats are made. Otherwise their
        // folders would have no memory.max or pids.max, and `makeSeats` would skip those limits as
        // absent. A failure here ends in null, with no try at v1.
        if (makeParent(parent) && writeFile(parent + "/cgroup.subtree_control", "+memory +pids") &&
            makeSeats(parent,
                      {{"memory.max", memory}, {"memory.swap.max", "0"}, {"pids.max", pids}}))
            return made;
        *why = "cannot make cgroups in '" + unified + "'";
        return nullptr;
    }
    const std::string memoryHierarchy = ownCgroup("memory");
    if (memoryHierarchy.empty()) {
        *why = "no cgroup of the arena's hands the memory controller on";
        return nullptr;
    }
    made->kind = "v1";
    const std::string parent = memoryHierarchy + name;
    // The order of the two limits counts: the kernel refuses a memory-and-swap limit below the
    // memory limit, which starts out unlimited. Equal values leave a seat no swap beyond its
    // memory.
    if (!makeParent(parent) || !makeSeats(parent, {{"memory.limit_in_bytes", memory},
                                                   {"memory.memsw.limit_in_bytes", memory}})) {
        *why = "cannot make cgroups in '" + memoryHierarchy + "'";
        return nullptr;
    }
    // The process count, where that hierarchy is there too; else each
    // seat's own user bounds it.
    const std::string pidsHierarchy = ownCgroup("pids");
    if (!pidsHierarchy.empty()) {
        const std::string pidsParent = pidsHierarchy + name;
        if (!makeParent(pidsParent) || !makeSeats(pidsParent, {{"pids.max", pids}})) {
            *why = "cannot make cgroups in '" + pidsHierarchy + "'";
            return nullptr;
        }
    }
    return made;
}

SeatCgroups::~SeatCgroups() {
    // `folders` lists the seats before their parents, as rmdir needs: a cgroup with children is
    // not removed.
    for (const std::string &dir : folders())
        ::rmdir(dir.c_str());
}

std::vector<int> SeatCgroups::openProcs(int seat) const {
    std::vector<int> files;
    for (const std::string &dir : seats[static_cast<std::size_t>(seat)]) {
        const int file = ::open((dir + "/cgroup.procs").c_str(), O_WRONLY | O_CLOEXEC);
        if (file < 0) {
            // All or none: a child that joined only some of its seat's cgroups would escape the
            // limits of the others.
            for (const int open : files)
                ::close(open);
            return {};
        }
        files.push_back(file);
    }
    return files;
}

void SeatCgroups::killAll(int seat) const {
    for (const std::string &dir : seats[static_cast<std::size_t>(seat)]) {
        // Where the kernel has cgroup.kill, this ends the whole cgroup at once. Where it does not,
        // the write fails harmlessly and the rounds below do the killing; in both cases they wait
        // for the list to empty.
        writeFile(dir + "/cgroup.kill", "1");
        // A process may fork while the list is read: look again until a
        // round finds none, for a second at most.
        for (int round = 0; round < 1000; ++round) {
            std::istringstream pids(readFile(dir + "/cgroup.procs"));
            bool any = false;
            for (long pid; pids >> pid; any = true)
                ::kill(static_cast<pid_t>(pid), SIGKILL);
            if (!any)
                break;
            ::usleep(1000);
        }
    }
}

std::vector<std::string> SeatCgroups::folders() const {
    std::vector<std::string> all;
    for (const std::vector<std::string> &dirs : seats)
        all.insert(all.end(), dirs.begin(), dirs.end());
    all.insert(all.end(), parents.begin(), parents.end());
    return all;
}

}  // namespace arena
