/*
 * Runs one seat's program turn by turn through a launcher process that is kept between turns and
 * spoken to over a socket pair. A turn is prepare, run and readAnswer in that order, since run
 * itself does not touch the exchange files. run starts a launcher when there is none, requests a
 * turn, then waits for Started and for Finished. A launcher that falls silent or goes away is
 * stopped, which resets `launcher` and `control` so that the next run starts another.
 */
#include "seat_runner.h"

#include "child_processes.h"
#include "interrupt_guard.h"
#include "seat_folder.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace arena {

namespace {

// How long a launcher may take to end a turn that the arena stopped.
constexpr int kEndTurnLimitMs = 5000;

using Clock = std::chrono::steady_clock;

int msLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // A deadline already passed must give 0, because poll takes a negative timeout as waiting
    // without end.
    return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

}  // namespace

std::string findLauncher() {
    std::error_code error;
    // The search starts from the running executable, not the working directory. For /usr/bin/arena
    // it tries /usr/bin/arena-launch, then /usr/libexec/tincta/arena-launch.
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

SeatRunner::SeatRunner(SeatSettings settings) : settings(std::move(settings)) {}

SeatRunner::~SeatRunner() {
    if (launcher > 0)
        stopLauncher(false);
}

bool SeatRunner::prepare(const std::string &fieldText) {
    error = prepareSeatFolder(settings.dir, fieldText);
    return error.empty();
}

std::optional<int> SeatRunner::readAnswer() {
    return readSeatAnswer(settings.dir);
}

bool SeatRunner::startLauncher() {
    std::vector<std::string> argv;
    const bool sandboxed = !settings.bwrap.empty();
    // The sandboxed command nests as bubblewrap's arguments up to "--", the launcher, its limits,
    // a second "--" and the program. Without a sandbox it is just the launcher, "--" and the
    // program, with no limits.
    if (sandboxed)
        argv = sandboxArguments(settings.bwrap, settings.sandbox);
    argv.push_back(settings.launcher);
    if (sandboxed) {
        const std::vector<std::string> limits = limitArguments(settings.limits, settings.sandbox);
        argv.insert(argv.end(), limits.begin(), limits.end());
    }
    argv.push_back("--");
    argv.insert(argv.end(), settings.command.begin(), settings.command.end());

    int sockets[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0)
        return false;
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    const int log = settings.errorLog.empty()
                        ? -1
                        : ::open(settings.errorLog.c_str(),
                                 O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644);
    ChildStreams streams;
    streams.input = null;
    streams.output = null;
    streams.error = log >= 0 ? log : null;
    streams.control = sockets[1];
    // The seat's folder is passed only without a sandbox; inside one, bubblewrap's --chdir sets
    // it. Closing the parent's copy of sockets[1] afterwards lets receive see an end of stream
    // when the launcher dies.
    launcher = startChild(argv, sandboxed ? std::string() : settings.dir, streams);
    ::close(sockets[1]);
    if (log >= 0)
        ::close(log);
    if (null >= 0)
        ::close(null);
    if (launcher < 0) {
        ::close(sockets[0]);
        return false;
    }
    control = sockets[0];
    if (settings.guard)
        settings.guard->programStarted(settings.guardSlot, launcher);

    launch::ReplyMessage reply;
    // Waiting for Ready here makes a launcher that fails at startup show up as a failed start,
    // before a turn is requested.
    if (receive(settings.startLimitMs, reply) != Wait::Got || reply.reply != launch::Ready) {
        stopLauncher(true);
        return false;
    }
    return true;
}

void SeatRunner::stopLauncher(bool kill) {
    if (control >= 0) {
        // A launcher whose socket closes ends all it started, and itself.
        ::close(control);
        control = -1;
    }
    // The guard is told before endChild collects the process, since the system may give the pid to
    // another process after that.
    if (settings.guard)
        settings.guard->programEnded(settings.guardSlot);
    endChild(launcher, kill);
    launcher = -1;
}

bool SeatRunner::send(int request) {
    launch::RequestMessage message;
    message.request = request;
    message.turn = nextTurn;
    // MSG_NOSIGNAL makes a vanished launcher a failed send, where SIGPIPE would by default end the
    // arena. A partial send counts as failure too.
    return ::send(control, &message, sizeof message, MSG_NOSIGNAL) ==
           static_cast<ssize_t>(sizeof message);
}

SeatRunner::Wait SeatRunner::receive(int ms, launch::ReplyMessage &reply) {
    // One deadline covers the whole message, so a reply that trickles in, or repeated
    // interruptions by signals, cannot stretch the wait.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
    char *data = reinterpret_cast<char *>(&reply);
    std::size_t got = 0;
    // A stream socket may deliver the reply in pieces, so reading continues until the whole struct
    // has arrived.
    while (got < sizeof reply) {
        struct pollfd ready = {control, POLLIN, 0};
        const int polled = ::poll(&ready, 1, msLeft(deadline));
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled == 0)
            return Wait::TimedOut;
        if (polled < 0)
            return Wait::Gone;
        const ssize_t count = ::recv(control, data + got, sizeof reply - got, 0);
        if (count < 0 && errno == EINTR)
            continue;
        // A count of 0 means the other end is closed, which is treated like a read error.
        if (count <= 0)
            return Wait::Gone;
        got += static_cast<std::size_t>(count);
    }
    return Wait::Got;
}

tincta::ProgramOutcome SeatRunner::run() {
    using tincta::ProgramOutcome;
    // The last turn's measurements are cleared first, so a turn that ends early does not report
    // them as its own.
    signal = 0;
    cpuMs = 0.0;
    runMs.reset();
    if (launcher < 0 && !startLauncher())
        return ProgramOutcome::NotStarted;

    launch::ReplyMessage reply;
    if (!send(launch::RunTurn)) {
        stopLauncher(true);
        return ProgramOutcome::NotStarted;
    }
    const Wait started = receive(settings.startLimitMs, reply);
    if (started != Wait::Got || reply.reply != launch::Started) {
        // A launcher that cannot start the program, or went away, is
        // started afresh for the next turn.
        if (started != Wait::Got)
            stopLauncher(true);
        return ProgramOutcome::NotStarted;
    }
    // Times are stored only from a Finished reply; in other cases `runMs` stays empty. 1500
    // microseconds become 1.5 ms.
    auto finished = [this](const launch::ReplyMessage &reply, ProgramOutcome outcome) {
        cpuMs = static_cast<double>(reply.cpuMicroseconds) / 1000.0;
        runMs = static_cast<double>(reply.wallMicroseconds) / 1000.0;
        return outcome;
    };

    // A timeout, or a reply other than Finished, falls through to the KillTurn exchange below.
    const Wait answered = receive(settings.moveLimitMs, reply);
    if (answered == Wait::Got && reply.reply == launch::Finished) {
        // Death by a signal still counts as Answered: the signal is recorded, and the answer file
        // decides what the turn was worth.
        if (WIFSIGNALED(reply.value))
            signal = WTERMSIG(reply.value);
        return finished(reply, ProgramOutcome::Answered);
    }
    if (answered == Wait::Gone) {
        // The program killed its launcher: what it left is ended here, and
        // the answer, if any, is read as after any other end.
        stopLauncher(true);
        return ProgramOutcome::Answered;
    }
    // Too slow: the launcher ends the program and all it started; one that
    // does not answer is killed, and its strays are ended here.
    if (!send(launch::KillTurn) || receive(kEndTurnLimitMs, reply) != Wait::Got ||
        reply.reply != launch::Finished) {
        stopLauncher(true);
        return ProgramOutcome::TimedOut;
    }
    // The launcher obeyed and is kept for the next turn. The outcome stays TimedOut even if the
    // program finished just after the limit.
    return finished(reply, ProgramOutcome::TimedOut);
}

}  // namespace arena
