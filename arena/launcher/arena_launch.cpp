// The arena's launcher: prepares one seat's folder and runs the seat's
// program once per turn, in the current directory, and makes sure that
// nothing the program started outlives its turn.
//
// It is a child subreaper, so every process that the program forks, even
// through setsid or a double fork, stays below it; when the program ends,
// or its time is up, every remaining descendant is killed and reaped before
// the turn is reported over. The arena talks to it over descriptor 3
// (launch_protocol.h); when the arena goes away, that socket closes, or the
// parent-death signal arrives, and the launcher ends everything and itself.
//
// The launcher is out of its program's reach, though it may run under the
// program's own user: it is not dumpable, so that no process without
// privilege may trace it or look at its descriptors or memory, and the
// program's seccomp filter denies the calls that would reach into it or
// signal it. It keeps the time of each move itself.
//
//   arena-launch [--uid U --gid G] [--limit NAME=VALUE]... [--move-limit MS]
//                [--seat-tmpfs BYTES:FILES | --seat-limit BYTES:FILES]
//                [--exec FILE] -- PROGRAM [ARG]...
//   arena-launch --remove-when-closed DIR...
//
// Limits are set on the program only (names: as, cpu, fsize, nproc); --uid
// and --gid run the program as that user, for a launcher that runs as root
// inside a sandbox. --exec names the program file, found once for the game
// (else PROGRAM, looked up on the PATH once). --seat-tmpfs bounds the
// sandbox's file system that is the current directory; --seat-limit, where
// there is none, lets the folder hold no more than that at the end of a
// turn: more is removed, and the next turn is refused.
//
// The second form keeps the arena's scratch directory, and any other it
// names, from outliving it: it waits until descriptor 3 reads as closed,
// which happens when the arena ends however it ends, even by SIGKILL, and
// then removes each DIR that is still there.

#include "arena/launcher/file_tree.h"
#include "arena/launcher/launch_protocol.h"
#include "arena/launcher/passed_descriptor.h"
#include "arena/launcher/process_children.h"
#include "arena/launcher/program_file.h"
#include "arena/launcher/program_start.h"
#include "arena/launcher/seccomp_policy.h"
#include "command_line/command_line.h"
#include "referee/players/exchange_files.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <getopt.h>
#include <linux/capability.h>
#include <linux/close_range.h>
#include <linux/keyctl.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/timerfd.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

// In a build with AddressSanitizer, the leak check at exit would stop the
// launcher's threads with ptrace, which its own seccomp filter denies: it
// would fail, and say so into the seat's error log.
#if defined(__SANITIZE_ADDRESS__)
#define TINCTA_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TINCTA_LEAK_CHECKED 1
#endif
#endif
#ifdef TINCTA_LEAK_CHECKED
extern "C" int __lsan_is_turned_off() {
    return 1;
}
#endif

namespace {

using namespace arena::launch;
using Clock = std::chrono::steady_clock;

struct Options {
    std::vector<std::string> program;
    std::string file;
    std::vector<ResourceLimit> limits;
    long uid = -1;
    long gid = -1;
    long moveLimitMs = 0;  // 0: none
    std::optional<FolderLimit> seatTmpfs;
    std::optional<FolderLimit> seatLimit;
};

[[noreturn]] void usage(const char *why) {
    std::fprintf(stderr, "arena-launch: %s\n", why);
    std::exit(2);
}

[[noreturn]] void failed(const std::string &why) {
    std::fprintf(stderr, "arena-launch: %s\n", why.c_str());
    std::exit(1);
}

// A whole decimal number from `low` to `high`: digits only, nothing after.
bool wholeNumber(const char *text, long low, long high, long &value) {
    unsigned long long parsed = 0;
    if (!tincta_whole_number(text, static_cast<unsigned long long>(low),
                             static_cast<unsigned long long>(high), &parsed))
        return false;
    value = static_cast<long>(parsed);
    return true;
}

// BYTES:FILES, both whole numbers from 1.
std::optional<FolderLimit> folderLimit(const char *text) {
    const std::string value = text;
    const std::size_t colon = value.find(':');
    long bytes = 0;
    long files = 0;
    if (colon == std::string::npos ||
        !wholeNumber(value.substr(0, colon).c_str(), 1, LONG_MAX, bytes) ||
        !wholeNumber(value.c_str() + colon + 1, 1, LONG_MAX, files))
        return std::nullopt;
    return FolderLimit{static_cast<std::uint64_t>(bytes), static_cast<std::uint64_t>(files)};
}

Options parseOptions(int argc, char **argv) {
    enum { kUid = 256, kGid, kLimit, kMoveLimit, kSeatTmpfs, kSeatLimit, kExec };
    static const option longOptions[] = {
        {"uid", required_argument, nullptr, kUid},
        {"gid", required_argument, nullptr, kGid},
        {"limit", required_argument, nullptr, kLimit},
        {"move-limit", required_argument, nullptr, kMoveLimit},
        {"seat-tmpfs", required_argument, nullptr, kSeatTmpfs},
        {"seat-limit", required_argument, nullptr, kSeatLimit},
        {"exec", required_argument, nullptr, kExec},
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
        // Only whole names are options here, and every option takes a value.
        if (found == '?' || !tincta_option_in_full(longOptions, found, argv[at]))
            usage("unknown option");
        if (found == ':')
            usage("an option lacks its value");
        if (found == kUid) {
            if (!wholeNumber(optarg, 0, kMaxId, options.uid))
                usage("--uid wants a user id, a whole number");
        } else if (found == kGid) {
            if (!wholeNumber(optarg, 0, kMaxId, options.gid))
                usage("--gid wants a group id, a whole number");
        } else if (found == kMoveLimit) {
            if (!wholeNumber(optarg, 1, INT_MAX, options.moveLimitMs))
                usage("--move-limit wants milliseconds, a whole number from 1");
        } else if (found == kSeatTmpfs || found == kSeatLimit) {
            std::optional<FolderLimit> limit = folderLimit(optarg);
            if (!limit)
                usage("--seat-tmpfs and --seat-limit want BYTES:FILES, whole numbers");
            (found == kSeatTmpfs ? options.seatTmpfs : options.seatLimit) = limit;
        } else if (found == kExec) {
            options.file = optarg;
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
    if (options.seatTmpfs && options.seatLimit)
        usage("--seat-tmpfs and --seat-limit do not go together");
    return options;
}

// Keeps only `keep` of the launcher's capabilities, in every set but the
// bounding one, which only bounds what an exec could give back, and none
// is ever made with them.
bool keepCapabilities(std::initializer_list<int> keep) {
    __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    for (const int capability : keep) {
        const unsigned bit = 1U << (capability % 32);
        data[capability / 32].effective |= bit;
        data[capability / 32].permitted |= bit;
    }
    ::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
    return ::syscall(SYS_capset, &header, data) == 0;
}

// The folder where the launcher runs: the seat's.
constexpr char kSeat[] = ".";

class Launcher {
public:
    explicit Launcher(Options options) : options(std::move(options)) {}
    int run();

private:
    void setUp();
    bool sendReply(const ReplyMessage &message, int attached = -1);
    bool sendReply(Reply reply, std::int32_t value);
    bool prepareTurn(const RequestMessage &request);
    void startTurn(int turn);
    // Ends the turn, `atLimit` when the move limit's timer says so.
    void endTurn(bool atLimit);
    void reapChildren();
    void killDescendants();
    void noteEnded(pid_t pid, int status);
    void drainOutput();
    std::vector<pid_t> children() const;
    // The names in the folder but the two exchange names.
    static std::int32_t namesBesidesExchange();

    Options options;
    std::optional<PreparedStart> start;
    pid_t self = 0;
    int signals = -1;
    int timer = -1;
    pid_t program = 0;        // the running program, or 0
    bool countNames = false;  // the turn's request asked CountNames
    // The names in the folder before the program's first turn that counted
    // them (a sandbox's folders for the paths it shows below it), or -1.
    std::int32_t namesBefore = -1;
    int programStatus = 0;
    bool programEnded = false;
    bool folderOver = false;  // the folder held more than its limit after a turn
    int markedTurn = -1;      // the last turn marked in the error log
    std::int64_t cpuAtStart = 0;
    Clock::time_point startedAt;  // of the program, just before its start
    Clock::time_point endedAt;    // when it was reaped
    // The programs' standard output: the read end of a pipe made once for
    // the game, counted and discarded as it comes, so that a turn's
    // printing costs no disk; and its write end, which each program gets.
    int output = -1;
    int outputWriter = -1;
    std::int64_t outputBytes = 0;
};

// Everything that a game's turns share, made once: the seat's file system,
// the filter, the program's image; then the launcher's own rights go.
void Launcher::setUp() {
    ::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
    self = ::getpid();
    // In a sandbox the launcher is the first process of its PID namespace,
    // whose end ends every process in it, however stopped: it may die at
    // once. Elsewhere it ends what it started first.
    ::prctl(PR_SET_PDEATHSIG, self == 1 ? SIGKILL : SIGTERM, 0, 0, 0);
    if (options.seatTmpfs) {
        // The sandbox made it; only its bounds are set here, the number of
        // files among them, which the sandbox cannot set.
        const std::string bounds = "size=" + std::to_string(options.seatTmpfs->bytes) +
                                   ",nr_inodes=" + std::to_string(options.seatTmpfs->files) +
                                   ",mode=1777";
        if (::mount(nullptr, kSeat, nullptr, MS_REMOUNT | MS_NOSUID | MS_NODEV, bounds.c_str()) !=
            0)
            failed(std::string("cannot bound the seat's file system: ") + std::strerror(errno));
    }
    GuardedProcesses guarded;
    guarded.launcher = self;
    guarded.launcherGroup = ::getpgrp();
    // In a sandbox nothing is above it in its PID namespace: its parent,
    // outside it, has no id there.
    guarded.parent = ::getppid();
    guarded.parentGroup = guarded.parent > 0 ? ::getpgid(guarded.parent) : 0;
    ProgramImage image;
    std::vector<sock_filter> filter;
    std::string error;
    if (!buildSeccompFilter(guarded, &filter, &error))
        failed(error);
    if (options.uid >= 0) {
        // Root in a sandbox: enough to run the program as its user, to end
        // that user's processes and to clear whatever they left.
        if (!keepCapabilities({CAP_SETUID, CAP_SETGID, CAP_KILL, CAP_DAC_OVERRIDE, CAP_FOWNER}))
            failed(std::string("cannot give up capabilities: ") + std::strerror(errno));
    } else if (options.seatTmpfs) {
        if (!keepCapabilities({}))
            failed(std::string("cannot give up capabilities: ") + std::strerror(errno));
    } else {
        image.dropPtrace = ::geteuid() == 0;
    }
    image.file = options.file.empty() ? programFile(options.program[0]) : options.file;
    image.argv = options.program;
    for (char **entry = environ; *entry; ++entry)
        image.environ.push_back(*entry);
    image.limits = options.limits;
    // A crash leaves no core file to fill the folder; the programs inherit
    // the launcher's limit.
    const struct rlimit noCore = {0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    image.uid = options.uid;
    image.gid = options.gid;
    start.emplace(std::move(image));
    // The filter denies every call that reads, uses or makes a key, so a
    // program running as the organiser sees of the organiser's keys only
    // what any process of that user sees (their names in /proc/keys),
    // whatever session keyring it has: it keeps the arena's, and makes no
    // key. A program run as a user of its own (root's sandbox) would
    // possess root's session keyring, and see the names in it, which its
    // user could not: the seat gets a fresh, empty one, which every turn's
    // program inherits. One for the game, never one a turn: the kernel
    // frees a dropped keyring only a while later, up to half a second on a
    // loaded machine, and an ordinary user may hold 200 keys (root a
    // million). A kernel without keyrings has none to share.
    if (options.uid >= 0 &&
        ::syscall(SYS_keyctl, KEYCTL_JOIN_SESSION_KEYRING, nullptr, 0, 0, 0) < 0 && errno != ENOSYS)
        failed(std::string("cannot give the seat a session keyring of its own: ") +
               std::strerror(errno));
    // Last: from here on the launcher is bound by its programs' filter too.
    if (!installSeccompFilter(filter, &error))
        failed(error);
}

int Launcher::run() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : {SIGCHLD, SIGTERM, SIGINT, SIGHUP})
        sigaddset(&set, signal);
    ::sigprocmask(SIG_BLOCK, &set, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    signals = ::signalfd(-1, &set, SFD_CLOEXEC);
    // Not blocking: a timer found ready as the program's end is handled
    // has been disarmed by then, and a read of it would wait for ever.
    timer = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    ::fcntl(kControlFd, F_SETFD, FD_CLOEXEC);
    int outputPipe[2];
    if (signals < 0 || timer < 0 || ::pipe2(outputPipe, O_CLOEXEC) != 0)
        return 1;
    output = outputPipe[0];
    outputWriter = outputPipe[1];
    ::fcntl(output, F_SETFL, O_NONBLOCK);
    setUp();
    if (!sendReply(Ready, 0))
        return 1;

    for (;;) {
        struct pollfd fds[4] = {
            {kControlFd, POLLIN, 0}, {signals, POLLIN, 0}, {timer, POLLIN, 0}, {output, POLLIN, 0}};
        if (::poll(fds, program ? 4 : 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (program && (fds[3].revents & POLLIN))
            drainOutput();
        if (fds[1].revents & POLLIN) {
            struct signalfd_siginfo info;
            if (::read(signals, &info, sizeof info) == sizeof info && info.ssi_signo != SIGCHLD)
                break;
            reapChildren();
            if (program && programEnded)
                endTurn(false);
        }
        if (fds[2].revents & POLLIN) {
            std::uint64_t expirations;
            if (::read(timer, &expirations, sizeof expirations) == sizeof expirations && program)
                endTurn(true);
        }
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            RequestMessage request;
            const ssize_t got = ::recv(kControlFd, &request, sizeof request, MSG_WAITALL);
            if (got != sizeof request)
                break;  // the arena has gone
            if (request.request != PlayTurn || program)
                break;  // not the arena's protocol
            countNames = (request.flags & CountNames) != 0;
            if (countNames && namesBefore < 0)
                namesBefore = namesBesidesExchange();
            if (prepareTurn(request))
                startTurn(request.turn);
        }
    }
    killDescendants();
    return 0;
}

bool Launcher::sendReply(const ReplyMessage &message, int attached) {
    PassedDescriptor sending(const_cast<ReplyMessage *>(&message), sizeof message);
    if (attached >= 0)
        sending.attach(attached);
    // The message is far smaller than the socket's buffer: it goes whole.
    ssize_t sent;
    do
        sent = ::sendmsg(kControlFd, &sending.header, MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    return sent == static_cast<ssize_t>(sizeof message);
}

bool Launcher::sendReply(Reply reply, std::int32_t value) {
    ReplyMessage message;
    message.reply = reply;
    message.value = value;
    return sendReply(message);
}

// Clears both exchange names, whatever the program left under them, and
// writes the field afresh. What keeps that from working is the program's
// doing: its folder is its own. False, with the reason sent, when it did not
// work.
bool Launcher::prepareTurn(const RequestMessage &request) {
    char field[kMaxFieldBytes];
    if (request.fieldBytes < 0 || request.fieldBytes > kMaxFieldBytes ||
        ::recv(kControlFd, field, static_cast<std::size_t>(request.fieldBytes), MSG_WAITALL) !=
            request.fieldBytes) {
        ::shutdown(kControlFd, SHUT_RDWR);
        return false;
    }
    const auto refuse = [this](int error) {
        sendReply(BadFolder, error);
        return false;
    };
    if (folderOver)
        return refuse(0);
    std::string error;
    for (const char *name : {tincta::kFieldFile, tincta::kAnswerFile})
        if (!removeName(kSeat, name, &error))
            return refuse(errno != 0 ? errno : EIO);
    // O_EXCL: the name was cleared just now, so anything found there was put
    // there since, and is not written through.
    const int file =
        ::open(tincta::kFieldFile, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (file < 0)
        return refuse(errno);
    std::size_t written = 0;
    const std::size_t size = static_cast<std::size_t>(request.fieldBytes);
    while (written < size) {
        const ssize_t count = ::write(file, field + written, size - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            const int reason = count < 0 ? errno : ENOSPC;
            ::close(file);
            return refuse(reason);
        }
        written += static_cast<std::size_t>(count);
    }
    ::close(file);
    return true;
}

std::int64_t childrenCpuMicroseconds() {
    struct rusage usage;
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000LL + usage.ru_utime.tv_usec +
           usage.ru_stime.tv_usec;
}

void Launcher::startTurn(int turn) {
    // Marks where each turn's output begins in the seat's error log, once
    // for a turn whose start the arena tries again.
    char mark[48];
    const int length = std::snprintf(mark, sizeof mark, "%s%d ---\n", kTurnMark, turn);
    if (turn != markedTurn && ::write(STDERR_FILENO, mark, static_cast<std::size_t>(length)) < 0) {
        // The log is the arena's business; the turn is played all the same.
    }
    markedTurn = turn;
    outputBytes = 0;
    startedAt = Clock::now();
    StartFailure failure;
    const pid_t pid = start->start(outputWriter, &failure);
    if (pid < 0) {
        // What the failed start used is no program's.
        cpuAtStart = childrenCpuMicroseconds();
        ReplyMessage message;
        message.reply = failure.step == ExecStep ? NotRun : NotSetUp;
        message.value = failure.error;
        message.step = failure.step;
        sendReply(message);
        return;
    }
    program = pid;
    programEnded = false;
    if (options.moveLimitMs > 0) {
        itimerspec limit = {};
        limit.it_value.tv_sec = options.moveLimitMs / 1000;
        limit.it_value.tv_nsec = (options.moveLimitMs % 1000) * 1000000L;
        ::timerfd_settime(timer, 0, &limit, nullptr);
    }
    sendReply(Started, pid);
}

// Counts what the program wrote so far: everything there is, until the
// pipe is empty.
void Launcher::drainOutput() {
    char block[16384];
    for (;;) {
        const ssize_t got = ::read(output, block, sizeof block);
        if (got > 0)
            outputBytes += got;
        else if (got == 0 || errno != EINTR)
            return;
    }
}

void Launcher::reapChildren() {
    int status;
    pid_t pid;
    while ((pid = ::waitpid(-1, &status, WNOHANG)) > 0)
        noteEnded(pid, status);
}

// The launcher's own children: the program, and every orphan that was
// handed to it as the subreaper.
std::vector<pid_t> Launcher::children() const {
    std::vector<pid_t> pids;
    readChildren("/proc/self/task/" + std::to_string(self) + "/children", pids);
    return pids;
}

// Kills every process below the launcher until none is left. An orphan is
// handed to the launcher when its parent dies, so each round finds the
// children of the processes that the round before killed.
void Launcher::killDescendants() {
    // Most often the program ended alone, and has been reaped.
    int status;
    const pid_t first = ::waitpid(-1, &status, WNOHANG);
    if (first < 0 && errno == ECHILD)
        return;
    if (first > 0)
        noteEnded(first, status);
    for (;;) {
        const std::vector<pid_t> pids = children();
        for (pid_t pid : pids)
            ::kill(pid, SIGKILL);
        bool reaped = false;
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

void Launcher::endTurn(bool atLimit) {
    const itimerspec off = {};
    ::timerfd_settime(timer, 0, &off, nullptr);
    killDescendants();
    // Every writer but the launcher is gone now: what is left in the pipe is
    // all the turn wrote.
    drainOutput();
    if (!programEnded) {
        programStatus = SIGKILL;  // as a wait status: killed by SIGKILL
        endedAt = Clock::now();
    }
    ReplyMessage message;
    message.reply = Finished;
    message.value = programStatus;
    // Between turns nothing of the program runs: the CPU time at the end of
    // one turn is that at the start of the next.
    const std::int64_t cpu = childrenCpuMicroseconds();
    message.cpuMicroseconds = cpu - cpuAtStart;
    cpuAtStart = cpu;
    message.wallMicroseconds =
        std::chrono::duration_cast<std::chrono::microseconds>(endedAt - startedAt).count();
    message.outputBytes = outputBytes;
    // The time that passed decides, not which of the program's end and the
    // timer the launcher saw first: a launcher held up (stopped, or left
    // without a processor) finds both at once when it goes on.
    const bool over = options.moveLimitMs > 0 &&
                      endedAt - startedAt > std::chrono::milliseconds(options.moveLimitMs);
    message.timedOut = atLimit || over ? 1 : 0;
    program = 0;
    programEnded = false;
    // O_NONBLOCK: a FIFO under the name must not hold the launcher up; only
    // a regular file is handed on, and nothing is read from it here.
    const int answer = ::open(tincta::kAnswerFile, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    message.answerLeft = answer >= 0 || errno != ENOENT ? 1 : 0;
    struct stat info;
    const bool regular = answer >= 0 && ::fstat(answer, &info) == 0 && S_ISREG(info.st_mode);
    message.answerAttached = regular ? 1 : 0;
    // A folder that grew beyond its limit is emptied at once, before the
    // other seat plays, and its next turn is refused.
    if (options.seatLimit && folderExceeds(kSeat, *options.seatLimit)) {
        std::string error;
        emptyFolder(kSeat, &error);
        folderOver = true;
    }
    if (countNames && namesBefore >= 0)
        message.namesLeft = std::max(0, namesBesidesExchange() - namesBefore);
    sendReply(message, regular ? answer : -1);
    if (answer >= 0)
        ::close(answer);
    // Off the turn's way: the names cleared already for the next turn,
    // which clears them once more, in case anything came meanwhile.
    std::string error;
    for (const char *name : {tincta::kFieldFile, tincta::kAnswerFile})
        removeName(kSeat, name, &error);
}

std::int32_t Launcher::namesBesidesExchange() {
    DIR *folder = ::opendir(kSeat);
    if (!folder)
        return -1;
    std::int32_t names = 0;
    while (const dirent *entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        if (name != "." && name != ".." && name != tincta::kFieldFile &&
            name != tincta::kAnswerFile)
            ++names;
    }
    ::closedir(folder);
    return names;
}

}  // namespace

// Waits for the arena to go, then removes what it left in each of `dirs`;
// the launchers end their programs at the same time, so it tries for a
// while. A cgroup's folder goes once its last process has.
int removeWhenClosed(const std::vector<std::string> &dirs) {
    for (;;) {
        char byte;
        const ssize_t got = ::read(kControlFd, &byte, 1);
        if (got == 0 || (got < 0 && errno != EINTR))
            break;
    }
    int left = 0;
    for (const std::string &dir : dirs) {
        bool gone = false;
        for (int attempt = 0; attempt < 50 && !gone; ++attempt) {
            struct stat info;
            if (::lstat(dir.c_str(), &info) != 0)
                gone = true;
            else if (::rmdir(dir.c_str()) == 0)
                gone = true;
            else if (errno == ENOTEMPTY || errno == EEXIST) {
                const std::size_t slash = dir.rfind('/');
                std::string error;
                if (slash != std::string::npos && slash > 0)
                    removeName(dir.substr(0, slash), dir.substr(slash + 1), &error);
            }
            if (!gone)
                ::usleep(100 * 1000);
        }
        if (!gone)
            ++left;
    }
    return left == 0 ? 0 : 1;
}

int main(int argc, char **argv) {
    // Out of reach of every process of its user from the start: no trace,
    // no look at its memory, descriptors or environment.
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    // Its own program's file goes, and whatever else it inherited beyond
    // its streams and its control socket goes no further.
    ::close(kImageFd);
    ::syscall(SYS_close_range, kImageFd, ~0U, CLOSE_RANGE_CLOEXEC);
    if (argc >= 3 && std::strcmp(argv[1], "--remove-when-closed") == 0)
        return removeWhenClosed(std::vector<std::string>(argv + 2, argv + argc));
    Launcher launcher(parseOptions(argc, argv));
    return launcher.run();
}
