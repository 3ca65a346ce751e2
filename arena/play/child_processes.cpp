#include "arena/play/child_processes.h"

#include "arena/launcher/launch_protocol.h"
#include "arena/launcher/process_children.h"
#include "arena/play/processor_slots.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>

#include <fcntl.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace arena {

namespace {

// Held while a child is started and registered, and while strays are
// looked for, so that a child just forked is never taken for a stray.
std::mutex childrenLock;
std::set<pid_t> ownChildren;

// Every child of every thread of this process.
std::vector<pid_t> allChildren() {
    std::vector<pid_t> pids;
    std::error_code error;
    for (const auto &task : std::filesystem::directory_iterator("/proc/self/task", error))
        launch::readChildren((task.path() / "children").string(), pids);
    return pids;
}

}  // namespace

void becomeSubreaper() {
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
}

pid_t startChild(const std::vector<std::string> &argv, const std::string &dir,
                 const ChildStreams &streams, const ChildPlacement &placement) {
    // Everything the child needs is made before the fork: between fork and
    // exec in a threaded process only async-signal-safe calls are allowed.
    std::vector<char *> args;
    std::vector<std::string> words = argv;
    for (std::string &word : words)
        args.push_back(word.data());
    args.push_back(nullptr);
    std::vector<std::string> entries;
    std::vector<char *> env;
    if (placement.environment) {
        entries = *placement.environment;
        for (std::string &entry : entries)
            env.push_back(entry.data());
        env.push_back(nullptr);
    }
    char *const *envp = placement.environment ? env.data() : environ;
    const cpu_set_t processors = processorSet(placement.processors);
    const char *directory = dir.empty() ? nullptr : dir.c_str();

    const std::lock_guard<std::mutex> lock(childrenLock);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        // Joined first, before any descriptor moves: the whole tree below
        // is counted.
        for (const int procs : placement.cgroups)
            if (::write(procs, "0", 1) != 1)
                ::_exit(127);
        int fds[5] = {-1, -1, streams.error, streams.control, streams.image};
        for (int target = 0; target < 3; ++target)
            if (fds[target] < 0 && (fds[target] = ::open("/dev/null", O_RDWR)) < 0)
                ::_exit(127);
        // Every source out of the way of the targets first, so that placing
        // one never closes another.
        for (int &fd : fds)
            if (fd >= 0 && fd < 5 && (fd = ::fcntl(fd, F_DUPFD, 5)) < 0)
                ::_exit(127);
        for (int target = 0; target < 5; ++target)
            if (fds[target] >= 0 ? ::dup2(fds[target], target) < 0
                                 : ::close(target) != 0 && errno != EBADF)
                ::_exit(127);
        if (!placement.processors.empty() &&
            ::sched_setaffinity(0, sizeof processors, &processors) != 0)
            ::_exit(127);
        ::syscall(SYS_close_range, 5U, ~0U, 0U);
        if (directory && ::chdir(directory) != 0)
            ::_exit(127);
        if (streams.runImage)
            ::syscall(SYS_execveat, launch::kImageFd, "", args.data(), envp, AT_EMPTY_PATH);
        else
            ::execve(args[0], args.data(), envp);
        ::_exit(127);
    }
    if (pid > 0)
        ownChildren.insert(pid);
    return pid;
}

int endChild(pid_t pid, bool kill) {
    if (kill)
        ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    {
        const std::lock_guard<std::mutex> lock(childrenLock);
        ownChildren.erase(pid);
    }
    killStrays();
    return status;
}

void killStrays() {
    // A killed stray's own children are handed to this process in turn, so
    // look again until a round finds none.
    for (;;) {
        std::vector<pid_t> strays;
        {
            const std::lock_guard<std::mutex> lock(childrenLock);
            for (pid_t pid : allChildren())
                if (!ownChildren.count(pid))
                    strays.push_back(pid);
        }
        if (strays.empty())
            return;
        for (pid_t pid : strays)
            ::kill(pid, SIGKILL);
        for (pid_t pid : strays) {
            int status;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }
}

}  // namespace arena
