// The arena's launcher: runs one seat's program once per turn, in the
// current directory, and makes sure that nothing the program started
// outlives its turn.
//
// It is a child subreaper, so every process that the program forks, even
// through setsid or a double fork, stays below it; when the program ends,
// or the arena asks it to stop the turn, every remaining descendant is
// killed and reaped before the turn is reported over. The arena talks to it
// over descriptor 3 (launch_protocol.h); when the arena goes away, that
// socket closes, or the parent-death signal arrives, and the launcher ends
// everything and itself.
//
//   arena-launch [--uid U --gid G] [--limit NAME=VALUE]... -- PROGRAM [ARG]...
//   arena-launch --remove-when-closed DIR
//
// Limits are set on the program only (names: as, cpu, fsize, nproc); --uid
// and --gid run the program as that user, for a launcher that runs as root
// inside a sandbox.
//
// The second form keeps the arena's scratch directory from outliving it:
// it waits until descriptor 3 reads as closed, which happens when the arena
// ends however it ends, even by SIGKILL, and then removes DIR if it is still
// there.

#include "launch_protocol.h"
#include "process_children.h"
#include "program_file.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <getopt.h>
#include <grp.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

using namespace arena::launch;
using Clock = std::chrono::steady_clock;

struct Limit {
    int resource;
    rlim_t value;
};

struct Options {
    std::vector<std::string> program;
    std::vector<Limit> limits;
    long uid = -1;
    long gid = -1;
};

[[noreturn]] void usage(const char *why) {
    std::fprintf(stderr, "arena-launch: %s\n", why);
    std::exit(2);
}

// A whole decimal number from `low` to `high`: digits only, nothing after.
bool wholeNumber(const char *text, long low, long high, long &value) {
    if (*text < '0' || *text > '9')
        return false;
    char *end = nullptr;
    errno = 0;
    const long parsed = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || parsed < low || parsed > high)
        return false;
    value = parsed;
    return true;
}

Options parseOptions(int argc, char **argv) {
    enum { kUid = 256, kGid, kLimit };  // above every short option's character
    static const option longOptions[] = {
        {"uid", required_argument, nullptr, kUid},
        {"gid", required_argument, nullptr, kGid},
        {"limit", required_argument, nullptr, kLimit},
        {nullptr, 0, nullptr, 0},
    };
    // The highest id that names somebody: (uid_t)-1 means "no change".
    constexpr long kMaxId = static_cast<long>(static_cast<uid_t>(-1)) - 1;
    Options options;
    opterr = 0;
    // "+": the options end at the first word that is none, which must be
    // "--"; the program's own arguments are never looked at.
    int at = optind;
    for (int found; (found = getopt_long(argc, argv, "+:", longOptions, nullptr)) != -1;
         at = optind) {
        const int matched = found == '?' || found == ':' ? optopt : found;
        const char *matchedName = nullptr;
        for (const option &o : longOptions)
            if (o.name && o.val == matched)
                matchedName = o.name;
        // getopt_long also takes the beginning of a name; only whole names
        // are options here.
        const std::size_t length = matchedName ? std::strlen(matchedName) : 0;
        if (!matchedName || found == '?' || std::strncmp(argv[at], "--", 2) != 0 ||
            std::strncmp(argv[at] + 2, matchedName, length) != 0 ||
            (argv[at][2 + length] != '\0' && argv[at][2 + length] != '='))
            usage("unknown option");
        if (found == ':')
            usage("an option lacks its value");
        if (found == kUid) {
            if (!wholeNumber(optarg, 0, kMaxId, options.uid))
                usage("--uid wants a user id, a whole number");
        } else if (found == kGid) {
            if (!wholeNumber(optarg, 0, kMaxId, options.gid))
                usage("--gid wants a group id, a whole number");
        } else if (found == kLimit) {
            const std::string value = optarg;
            const std::size_t equals = value.find('=');
            const std::string name = value.substr(0, equals);
            long amount = 0;
            if (equals == std::string::npos ||
                !wholeNumber(value.c_str() + equals + 1, 0, LONG_MAX, amount))
                usage("--limit wants NAME=VALUE, VALUE a whole number");
            int resource;
            if (name == "as")
                resource = RLIMIT_AS;
            else if (name == "cpu")
                resource = RLIMIT_CPU;
            else if (name == "fsize")
                resource = RLIMIT_FSIZE;
            else if (name == "nproc")
                resource = RLIMIT_NPROC;
            else
                usage("unknown limit");
            options.limits.push_back({resource, static_cast<rlim_t>(amount)});
        }
    }
    if (at < argc && std::strcmp(argv[at], "--") != 0)
        usage("unknown option");
    for (int i = at + 1; i < argc; ++i)
        options.program.push_back(argv[i]);
    if (options.program.empty())
        usage("no program given");
    return options;
}

bool sendReply(Reply reply, std::int32_t value, std::int64_t cpu = 0, std::int64_t wall = 0,
               std::int64_t output = 0) {
    ReplyMessage message;
    message.reply = reply;
    message.value = value;
    message.cpuMicroseconds = cpu;
    message.wallMicroseconds = wall;
    message.outputBytes = output;
    const char *data = reinterpret_cast<const char *>(&message);
    std::size_t left = sizeof message;
    while (left > 0) {
        const ssize_t written = ::send(kControlFd, data, left, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

// The launcher's own children: the program, and every orphan that was
// handed to it as the subreaper.
std::vector<pid_t> children() {
    std::vector<pid_t> pids;
    readChildren("/proc/self/task/" + std::to_string(::getpid()) + "/children", pids);
    return pids;
}

std::int64_t childrenCpuMicroseconds() {
    struct rusage usage;
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000LL + usage.ru_utime.tv_usec +
           usage.ru_stime.tv_usec;
}

class Launcher {
public:
    explicit Launcher(Options options) : options(std::move(options)) {}
    int run();

private:
    void startTurn(int turn);
    void endTurn();
    void reapChildren();
    void killDescendants();
    void noteEnded(pid_t pid, int status);
    void drainOutput();
    [[noreturn]] void execProgram(int errorPipe);

    Options options;
    int signals = -1;
    pid_t program = 0;  // the running program, or 0
    int programStatus = 0;
    bool programEnded = false;
    std::int64_t cpuAtStart = 0;
    Clock::time_point startedAt;  // of the program, just before its fork
    Clock::time_point endedAt;    // when it was reaped
    // The program's standard output: the read end of a pipe, counted and
    // discarded as it comes, so that a turn's printing costs no disk.
    int output = -1;
    int outputWriter = -1;  // the write end, handed to the program
    std::int64_t outputBytes = 0;
};

int Launcher::run() {
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    sigset_t set;
    sigemptyset(&set);
    for (int signal : {SIGCHLD, SIGTERM, SIGINT, SIGHUP})
        sigaddset(&set, signal);
    ::sigprocmask(SIG_BLOCK, &set, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    signals = ::signalfd(-1, &set, SFD_CLOEXEC);
    ::fcntl(kControlFd, F_SETFD, FD_CLOEXEC);
    if (signals < 0 || !sendReply(Ready, 0))
        return 1;

    for (;;) {
        struct pollfd fds[3] = {{kControlFd, POLLIN, 0}, {signals, POLLIN, 0}, {output, POLLIN, 0}};
        if (::poll(fds, output >= 0 ? 3 : 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (output >= 0 && (fds[2].revents & (POLLIN | POLLHUP)))
            drainOutput();
        if (fds[1].revents & POLLIN) {
            struct signalfd_siginfo info;
            if (::read(signals, &info, sizeof info) == sizeof info && info.ssi_signo != SIGCHLD)
                break;
            reapChildren();
            if (program && programEnded)
                endTurn();
        }
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            RequestMessage request;
            const ssize_t got = ::recv(kControlFd, &request, sizeof request, MSG_WAITALL);
            if (got != sizeof request)
                break;  // the arena has gone
            if (request.request == RunTurn && !program)
                startTurn(request.turn);
            else if (request.request == KillTurn && program)
                endTurn();
        }
    }
    killDescendants();
    return 0;
}

void Launcher::startTurn(int turn) {
    // Marks where each turn's output begins in the seat's error log.
    char mark[48];
    const int length = std::snprintf(mark, sizeof mark, "--- turn %d ---\n", turn);
    if (::write(STDERR_FILENO, mark, static_cast<std::size_t>(length)) < 0) {
        // The log is the arena's business; the turn is played all the same.
    }
    int errorPipe[2];
    if (::pipe2(errorPipe, O_CLOEXEC) != 0) {
        sendReply(NotRun, errno);
        return;
    }
    int outputPipe[2];
    if (::pipe2(outputPipe, O_CLOEXEC) != 0) {
        const int error = errno;
        ::close(errorPipe[0]);
        ::close(errorPipe[1]);
        sendReply(NotRun, error);
        return;
    }
    ::fcntl(outputPipe[0], F_SETFL, O_NONBLOCK);
    output = outputPipe[0];
    outputWriter = outputPipe[1];
    outputBytes = 0;
    cpuAtStart = childrenCpuMicroseconds();
    startedAt = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(errorPipe[0]);
        ::close(output);
        execProgram(errorPipe[1]);
    }
    ::close(outputWriter);
    outputWriter = -1;
    if (pid < 0) {
        const int error = errno;
        ::close(errorPipe[0]);
        ::close(errorPipe[1]);
        drainOutput();
        sendReply(NotRun, error);
        return;
    }
    ::close(errorPipe[1]);
    // The pipe closes unread when the program has been run, or brings the
    // errno of the step that failed.
    int error = 0;
    ssize_t got;
    do
        got = ::read(errorPipe[0], &error, sizeof error);
    while (got < 0 && errno == EINTR);
    ::close(errorPipe[0]);
    program = pid;
    programEnded = false;
    if (got == sizeof error) {
        killDescendants();
        program = 0;
        drainOutput();
        sendReply(NotRun, error);
        return;
    }
    sendReply(Started, pid);
}

// Counts what the program wrote so far; at the end of its output (every
// writer gone) the pipe is closed.
void Launcher::drainOutput() {
    char block[16384];
    for (;;) {
        const ssize_t got = ::read(output, block, sizeof block);
        if (got > 0) {
            outputBytes += got;
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got == 0 || errno != EAGAIN) {
            ::close(output);
            output = -1;
        }
        return;
    }
}

void Launcher::execProgram(int errorPipe) {
    auto fail = [errorPipe]() {
        const int error = errno;
        if (::write(errorPipe, &error, sizeof error) < 0) {
            // Nothing more can be told.
        }
        ::_exit(127);
    };
    // The steps below either succeed or end the process through fail().
    if (::dup2(outputWriter, STDOUT_FILENO) < 0)
        fail();
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    std::signal(SIGPIPE, SIG_DFL);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (options.gid >= 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(static_cast<gid_t>(options.gid)) != 0)
            fail();
    }
    if (options.uid >= 0 && ::setuid(static_cast<uid_t>(options.uid)) != 0)
        fail();
    for (const Limit &limit : options.limits) {
        const struct rlimit value = {limit.value, limit.value};
        if (::setrlimit(limit.resource, &value) != 0)
            fail();
    }
    const std::string file = programFile(options.program[0]);
    if (file.empty()) {
        errno = ENOENT;
        fail();
    }
    std::vector<char *> argv;
    for (std::string &word : options.program)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    ::execve(file.c_str(), argv.data(), environ);
    fail();
    ::_exit(127);
}

void Launcher::reapChildren() {
    int status;
    pid_t pid;
    while ((pid = ::waitpid(-1, &status, WNOHANG)) > 0)
        noteEnded(pid, status);
}

// Kills every process below the launcher until none is left. An orphan is
// handed to the launcher when its parent dies, so each round finds the
// children of the processes that the round before killed.
void Launcher::killDescendants() {
    for (;;) {
        const std::vector<pid_t> pids = children();
        for (pid_t pid : pids)
            ::kill(pid, SIGKILL);
        bool reaped = false;
        int status;
        pid_t pid;
        while ((pid = ::waitpid(-1, &status, WNOHANG)) > 0) {
            noteEnded(pid, status);
            reaped = true;
        }
        if (pid < 0 && errno == ECHILD)
            return;
        if (reaped)
            continue;
        if (pids.empty()) {
            ::usleep(1000);  // a child that is being handed over
            continue;
        }
        pid = ::waitpid(-1, &status, 0);
        if (pid > 0)
            noteEnded(pid, status);
        else if (errno == ECHILD)
            return;
    }
}

void Launcher::noteEnded(pid_t pid, int status) {
    if (pid == program) {
        programStatus = status;
        programEnded = true;
        endedAt = Clock::now();
    }
}

void Launcher::endTurn() {
    killDescendants();
    // Every writer is gone now: what is left in the pipe is read to its end.
    if (output >= 0)
        drainOutput();
    if (output >= 0) {
        ::close(output);
        output = -1;
    }
    if (!programEnded) {
        programStatus = SIGKILL;  // as a wait status: killed by SIGKILL
        endedAt = Clock::now();
    }
    const std::int64_t cpu = childrenCpuMicroseconds() - cpuAtStart;
    const std::int64_t wall =
        std::chrono::duration_cast<std::chrono::microseconds>(endedAt - startedAt).count();
    program = 0;
    programEnded = false;
    sendReply(Finished, programStatus, cpu, wall, outputBytes);
}

}  // namespace

// Waits for the arena to go, then removes what it left in `dir`; the
// launchers end their programs at the same time, so it tries for a while.
int removeWhenClosed(const char *dir) {
    for (;;) {
        char byte;
        const ssize_t got = ::read(kControlFd, &byte, 1);
        if (got == 0 || (got < 0 && errno != EINTR))
            break;
    }
    for (int attempt = 0; attempt < 50; ++attempt) {
        std::error_code error;
        if (!std::filesystem::exists(dir, error))
            return 0;
        std::filesystem::remove_all(dir, error);
        ::usleep(100 * 1000);
    }
    return 1;
}

int main(int argc, char **argv) {
    if (argc == 3 && std::strcmp(argv[1], "--remove-when-closed") == 0)
        return removeWhenClosed(argv[2]);
    Launcher launcher(parseOptions(argc, argv));
    return launcher.run();
}
