#include "arena/play/seat_runner.h"

#include "arena/launcher/passed_descriptor.h"
#include "arena/launcher/program_file.h"
#include "arena/plan/player_command.h"
#include "arena/play/child_processes.h"
#include "arena/play/interrupt_guard.h"
#include "arena/play/seat_cgroups.h"
#include "arena/play/turn_error.h"
#include "arena/results/terminal_text.h"
#include "referee/players/exchange_files.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace arena {

namespace {

// How much longer than the move limit the launcher may take to report a
// turn over: it keeps the limit itself, and then ends what the program
// left. The program cannot use it: its time ends at the limit.
constexpr int kReplyGraceMs = 1000;

using Clock = std::chrono::steady_clock;

// Rounded up: poll waits whole milliseconds, and a wait cut short would
// end a program's move before its limit.
int msLeft(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// What a seat's program finds in its environment: the run's, and its own
// folder as its home and its place for temporary files, unless the run
// says otherwise.
std::vector<std::string> seatEnvironment(const std::vector<std::string> &run,
                                         const std::string &folder) {
    std::map<std::string, std::string> entries = {{"HOME", "HOME=" + folder},
                                                  {"TMPDIR", "TMPDIR=" + folder}};
    for (const std::string &entry : run)
        entries[entry.substr(0, entry.find('='))] = entry;
    std::vector<std::string> environment;
    for (const auto &[name, entry] : entries)
        environment.push_back(entry);
    return environment;
}

// How long the arena waits before it tries once more what failed of its
// own: long enough for the kernel to free what the programs that just
// ended held (their processes and memory; a dropped keyring stays counted
// against its user some 100 ms, longer on a loaded machine).
constexpr auto kRetryPause = std::chrono::milliseconds(250);

// Whether a program's exec failed for a reason of the program's own, one
// that its every start meets: its file (or the interpreter that its #!
// line names) is missing (ENOENT), lies on a path that is none (ENOTDIR,
// ELOOP, ENAMETOOLONG), may not be executed (EACCES, EPERM), is no program
// that the kernel runs (ENOEXEC, ELIBBAD, EINVAL, an interpreter that is a
// folder: EISDIR), or its command is too long (E2BIG). Those are charged to
// the program as `not-started`. Any other error is the machine's state at
// that moment, never the program's: memory (ENOMEM), processes (EAGAIN),
// descriptors (EMFILE, ENFILE), a program file being written (ETXTBSY),
// the disk (EIO: the launcher has already told a program file cut short,
// whose exec fails with EIO too, as ENOEXEC), and whatever else the kernel
// may one day say.
bool programsOwnExecError(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
    case EACCES:
    case EPERM:
    case ENOEXEC:
    case ELIBBAD:
    case EINVAL:
    case EISDIR:
    case E2BIG:
        return true;
    default:
        return false;
    }
}

// Errors by which a folder shows what its program did to it: made
// unreadable or unwritable, removed, or something put under a name. Any
// other is the machine's or the arena's.
bool programsDoing(int error) {
    switch (error) {
    case 0:  // it held more than its limit
    case EACCES:
    case EPERM:
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
    case EISDIR:
    case EEXIST:
    case ENOTEMPTY:
    case EBUSY:
        return true;
    default:
        return false;
    }
}

}  // namespace

bool lateMove(std::int64_t wallMicroseconds, int moveLimitMs) {
    return wallMicroseconds > static_cast<std::int64_t>(moveLimitMs) * 1000;
}

std::string findLauncher() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return std::string();
    const std::filesystem::path dir = self.parent_path();
    for (const std::filesystem::path &candidate :
         {dir / "arena-launch", dir.parent_path() / "libexec" / "tincta" / "arena-launch"}) {
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return std::string();
}

SeatSettings seatSettings(const ProgramLaunch &launch, const PlayerSpec &player, int slot, int team,
                          const std::string &dir) {
    SeatSettings settings;
    settings.command = commandWords(player.command);
    if (!settings.command.empty())
        settings.programFile = launch::programFile(settings.command.front());
    settings.launcher = launch.launcher;
    settings.limits = launch.limits;
    const std::size_t slotIndex = static_cast<std::size_t>(slot);
    if (slotIndex < launch.slotProcessors.size())
        settings.processors = launch.slotProcessors[slotIndex];
    const int seat = 2 * slot + team;
    settings.guardSlot = seat;
    if (launch.bwrap.empty()) {
        settings.dir = dir;
        settings.environment = seatEnvironment(launch.environment, dir);
        return settings;
    }
    settings.environment = seatEnvironment(launch.environment, kSandboxSeatDir);
    settings.bwrap = launch.bwrap;
    SandboxSeat &sandbox = settings.sandbox;
    sandbox.shown =
        player.shown.empty() ? namedPaths(settings.command, settings.programFile) : player.shown;
    sandbox.seatBytes = launch.limits.diskMiB * 1024 * 1024;
    sandbox.asRoot = ::geteuid() == 0;
    settings.uid = launch.firstUid + static_cast<std::uint32_t>(seat);
    settings.cgroups = launch.cgroups;
    settings.cgroupSeat = seat;
    return settings;
}

SeatRunner::SeatRunner(SeatSettings settings) : settings(std::move(settings)) {}

SeatRunner::~SeatRunner() {
    dropAnswer();
    if (launcher > 0)
        stopLauncher(false);
}

void SeatRunner::dropAnswer() {
    if (answer >= 0)
        ::close(answer);
    answer = -1;
}

bool SeatRunner::startLauncher(std::string *fault) {
    std::vector<std::string> argv;
    if (sandboxed()) {
        // bubblewrap runs the launcher from the descriptor it inherits.
        argv = sandboxArguments(settings.bwrap, settings.sandbox);
        argv.push_back(launch::kImagePath);
        const std::vector<std::string> limits =
            limitArguments(settings.limits, settings.sandbox.asRoot, settings.uid);
        argv.insert(argv.end(), limits.begin(), limits.end());
    } else {
        argv.push_back(settings.launcher->path());
    }
    const std::string bounds = std::to_string(settings.limits.diskMiB * 1024 * 1024) + ":" +
                               std::to_string(seatFiles(settings.limits.diskMiB));
    argv.insert(argv.end(), {sandboxed() ? "--seat-tmpfs" : "--seat-limit", bounds, "--move-limit",
                             std::to_string(settings.limits.moveLimitMs)});
    if (!settings.programFile.empty())
        argv.insert(argv.end(), {"--exec", settings.programFile});
    argv.push_back("--");
    argv.insert(argv.end(), settings.command.begin(), settings.command.end());

    int sockets[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
        *fault = std::string("cannot make a socket for a seat's launcher: ") + std::strerror(errno);
        return false;
    }
    // Where the launcher's own words, or bubblewrap's, begin in the log.
    const std::uintmax_t logStart = logSize(settings.errorLog);
    const int log = settings.errorLog.empty()
                        ? -1
                        : ::open(settings.errorLog.c_str(),
                                 O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644);
    ChildStreams streams;
    streams.error = log;
    streams.control = sockets[1];
    streams.image = settings.launcher->descriptor();
    streams.runImage = !sandboxed();
    ChildPlacement placement;
    placement.environment = &settings.environment;
    placement.processors = settings.processors;
    if (settings.cgroups)
        placement.cgroups = settings.cgroups->openProcs(settings.cgroupSeat);
    launcher = startChild(argv, sandboxed() ? std::string() : settings.dir, streams, placement);
    const int startError = errno;
    for (const int procs : placement.cgroups)
        ::close(procs);
    ::close(sockets[1]);
    if (log >= 0)
        ::close(log);
    if (launcher < 0) {
        ::close(sockets[0]);
        *fault = std::string("cannot start a seat's launcher: ") + std::strerror(startError);
        return false;
    }
    control = sockets[0];
    if (settings.guard)
        settings.guard->programStarted(settings.guardSlot, launcher);

    launch::ReplyMessage reply;
    const Wait ready = receive(settings.limits.startLimitMs, reply);
    if (ready == Wait::Got && reply.reply == launch::Ready)
        return true;
    // Before it is ready the launcher has not run the program: what held
    // it up or ended it is the arena's setting up of the seat (its cgroup,
    // its sandbox, its keyring, the filter), or the machine.
    const int status = stopLauncher(true);
    if (ready == Wait::TimedOut) {
        *fault = "a seat's launcher was not ready within --start-limit (" +
                 std::to_string(settings.limits.startLimitMs) + " ms)";
        return false;
    }
    const std::string said =
        settings.errorLog.empty() ? std::string() : launcherWords(settings.errorLog, logStart);
    *fault = "a seat's launcher ended before it was ready, " +
             (WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                  : "with status " + std::to_string(WEXITSTATUS(status))) +
             (said.empty() ? std::string() : " (" + said + ")");
    return false;
}

int SeatRunner::stopLauncher(bool kill) {
    if (control >= 0) {
        // A launcher whose socket closes ends all it started, and itself.
        ::close(control);
        control = -1;
    }
    if (settings.guard)
        settings.guard->programEnded(settings.guardSlot);
    // Everything of the seat goes, whatever the launcher still does: its
    // cgroup's processes, the sandbox with it, and what a launcher without
    // a sandbox leaves to the arena.
    if (kill && settings.cgroups)
        settings.cgroups->killAll(settings.cgroupSeat);
    const int status = endChild(launcher, kill);
    launcher = -1;
    return status;
}

bool SeatRunner::send(int request, const std::string &payload) {
    launch::RequestMessage message;
    message.request = request;
    message.turn = nextTurn;
    message.fieldBytes = static_cast<std::int32_t>(payload.size());
    message.flags = namesCounted ? launch::CountNames : 0;
    std::string bytes(reinterpret_cast<const char *>(&message), sizeof message);
    bytes += payload;
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t count =
            ::send(control, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        sent += static_cast<std::size_t>(count);
    }
    return true;
}

SeatRunner::Wait SeatRunner::receive(int ms, launch::ReplyMessage &reply) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
    char *data = reinterpret_cast<char *>(&reply);
    std::size_t got = 0;
    while (got < sizeof reply) {
        struct pollfd ready = {control, POLLIN, 0};
        const int polled = ::poll(&ready, 1, msLeft(deadline));
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled == 0)
            return Wait::TimedOut;
        if (polled < 0)
            return Wait::Gone;
        launch::PassedDescriptor part(data + got, sizeof reply - got);
        part.makeRoom();
        // Close-on-exec at once: no other child may inherit the answer.
        const ssize_t count = ::recvmsg(control, &part.header, MSG_CMSG_CLOEXEC);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return Wait::Gone;
        if (const int fd = part.received(); fd >= 0) {
            dropAnswer();
            answer = fd;
        }
        got += static_cast<std::size_t>(count);
    }
    if (reply.reply != launch::Finished || !reply.answerAttached)
        dropAnswer();
    return Wait::Got;
}

bool SeatRunner::prepare(const std::string &fieldText, tincta::MoveRecord &move) {
    dropAnswer();
    if (launcher < 0 && !retried([&] { return startLauncher(&move.fault); }))
        return false;
    // The launcher makes the folder ready as it starts the turn.
    field = fieldText;
    return true;
}

bool SeatRunner::retried(const std::function<bool()> &attempt) {
    if (attempt())
        return true;
    std::this_thread::sleep_for(kRetryPause);
    return attempt();
}

SeatRunner::Start SeatRunner::startTurn(launch::ReplyMessage &reply) {
    const Wait started = launcher >= 0 && send(launch::PlayTurn, field)
                             ? receive(settings.limits.startLimitMs, reply)
                             : Wait::Gone;
    if (started == Wait::Got && reply.reply == launch::Started)
        return Start::Started;
    if (started == Wait::Got && reply.reply == launch::NotRun)
        return Start::NotRun;
    if (started == Wait::Got && reply.reply == launch::NotSetUp)
        return Start::NotSetUp;
    if (started == Wait::Got && reply.reply == launch::BadFolder)
        return Start::BadFolder;
    // A launcher that went away or missed its deadline is ended with all
    // of the seat, and started afresh for the next turn. It was ready, so
    // its program may have run: the seat is charged, as a program that
    // got its launcher killed (its seat's memory full, say) would be.
    stopLauncher(true);
    return started == Wait::TimedOut ? Start::Missed : Start::Gone;
}

std::string SeatRunner::arenasFailure(Start start, const launch::ReplyMessage &reply) const {
    switch (start) {
    case Start::NotSetUp:
        return std::string("cannot start a seat's program: ") + launch::startStepName(reply.step) +
               ": " + std::strerror(reply.value);
    case Start::NotRun:
        if (programsOwnExecError(reply.value))
            return std::string();
        return "cannot start a seat's program '" + settings.programFile +
               "': " + std::strerror(reply.value);
    case Start::BadFolder:
        // A sandbox's folder is a file system of the seat's own: whatever
        // keeps it from taking the field is its program's doing. Without
        // one, a full disk is the machine's, since the folder was within
        // its limit.
        if (sandboxed() || programsDoing(reply.value))
            return std::string();
        return "cannot write the field into the seat folder '" + settings.dir +
               "': " + std::strerror(reply.value) + "; make room in the temporary directory";
    default:
        return std::string();
    }
}

SeatRunner::Start SeatRunner::startProgram(launch::ReplyMessage &reply, std::string *fault) {
    Start start = Start::Started;
    const auto attempt = [&] {
        start = startTurn(reply);
        *fault = arenasFailure(start, reply);
        return fault->empty();
    };
    return retried(attempt) ? start : Start::ArenaFailed;
}

void SeatRunner::run(tincta::MoveRecord &move) {
    using tincta::Verdict;
    launch::ReplyMessage reply;
    lastNames = -1;
    switch (startProgram(reply, &move.fault)) {
    case Start::Started:
        break;
    case Start::ArenaFailed:
        return;  // the move's fault says why
    case Start::BadFolder:
        move.failure = Verdict::BadFolder;
        return;
    case Start::NotRun:
        move.startError = reply.value;
        move.windowsLineEnds = windowsLineEnds(settings.programFile);
        move.failure = Verdict::NotStarted;
        return;
    case Start::NotSetUp:  // the arena's, never left by startProgram
    case Start::Missed:
    case Start::Gone:
        move.failure = Verdict::NotStarted;
        return;
    }
    const Wait answered = receive(settings.limits.moveLimitMs + kReplyGraceMs, reply);
    if (answered == Wait::Got && reply.reply == launch::Finished) {
        // A move that took longer than the limit is late, whatever else the
        // launcher said of it.
        if (reply.timedOut || lateMove(reply.wallMicroseconds, settings.limits.moveLimitMs)) {
            move.failure = Verdict::TimedOut;
        } else if (WIFSIGNALED(reply.value)) {
            move.signal = WTERMSIG(reply.value);
        } else if (WIFEXITED(reply.value)) {
            move.exitStatus = WEXITSTATUS(reply.value);
            // Read only for a program that failed: a script's interpreter
            // may take a carriage return badly.
            if (*move.exitStatus != 0)
                move.windowsLineEnds = windowsLineEnds(settings.programFile);
        }
        move.cpuMs = static_cast<double>(reply.cpuMicroseconds) / 1000.0;
        move.wallMs = static_cast<double>(reply.wallMicroseconds) / 1000.0;
        move.outputBytes = reply.outputBytes;
        move.answerFile = reply.answerLeft != 0;
        lastNames = reply.namesLeft;
        return;
    }
    // The launcher went away, or kept no deadline: nothing it might still
    // say counts. A launcher goes away only when something of its seat
    // killed it; the program gave no answer then.
    stopLauncher(true);
    if (answered == Wait::TimedOut) {
        move.failure = Verdict::TimedOut;
        move.endUnreported = true;
    }
}

std::optional<int> SeatRunner::readAnswer() {
    if (answer < 0)
        return std::nullopt;
    const int fd = answer;
    answer = -1;
    return tincta::readAnswerDescriptor(fd);
}

std::string launcherWords(const std::string &log, std::uintmax_t offset) {
    std::ifstream file(log);
    file.seekg(static_cast<std::streamoff>(offset));
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line.rfind(launch::kTurnMark, 0) == 0)
            continue;
        if (line.size() > 200)
            line = line.substr(0, 200) + "...";
        return printable(line);
    }
    return std::string();
}

}  // namespace arena
