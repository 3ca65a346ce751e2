#include "sandbox.h"

#include "child_processes.h"
#include "program_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace arena {

std::vector<std::string> sandboxArguments(const std::string &bwrap, const SandboxSeat &seat) {
    std::vector<std::string> args = {
        bwrap,           "--die-with-parent", "--new-session", "--unshare-pid",
        "--unshare-net", "--unshare-ipc",     "--unshare-uts", "--unshare-cgroup-try",
    };
    if (seat.asRoot) {
        // The launcher stays root to switch to the seat's user and to end
        // that user's processes; the program itself has no capability.
        for (const char *capability : {"CAP_SETUID", "CAP_SETGID", "CAP_KILL"})
            args.insert(args.end(), {"--cap-add", capability});
    } else {
        args.push_back("--unshare-user");
    }
    args.insert(args.end(),
                {"--ro-bind", "/", "/", "--dev", "/dev", "--proc", "/proc", "--tmpfs", "/tmp"});
    // Later mounts cover earlier ones: first what the program needs from
    // the private /tmp, then the arena's own places hidden even where those
    // would show them, last the seat's own folder.
    for (const std::string &path : seat.visible)
        args.insert(args.end(), {"--ro-bind", path, path});
    for (const std::string &dir : seat.hidden)
        args.insert(args.end(), {"--tmpfs", dir});
    for (const std::string &file : seat.hiddenFiles)
        args.insert(args.end(), {"--ro-bind", "/dev/null", file});
    args.insert(args.end(), {"--bind", seat.seatDir, seat.seatDir, "--chdir", seat.seatDir, "--"});
    return args;
}

std::vector<std::string> limitArguments(const SandboxLimits &limits, const SandboxSeat &seat) {
    std::vector<std::string> args;
    if (seat.asRoot) {
        args.insert(args.end(),
                    {"--uid", std::to_string(seat.uid), "--gid", std::to_string(seat.uid)});
    }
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

bool checkSandbox(const std::string &bwrap, const std::string &scratchDir, std::string *error) {
    if (bwrap.empty()) {
        *error = "bubblewrap (bwrap) is not installed; install it (Debian package bubblewrap)";
        return false;
    }
    const std::string probe = scratchDir + "/sandbox-check";
    if (::mkdir(probe.c_str(), 0755) != 0 && errno != EEXIST) {
        *error = "cannot make '" + probe + "': " + std::strerror(errno);
        return false;
    }
    SandboxSeat seat;
    seat.seatDir = probe;
    seat.asRoot = ::geteuid() == 0;
    std::vector<std::string> argv = sandboxArguments(bwrap, seat);
    argv.push_back("/bin/true");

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
    ::rmdir(probe.c_str());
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
