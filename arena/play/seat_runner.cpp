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

// Rounded up: poll waits whole milliseconds, and a wait cut short would
// end a program's move before its limit.
int msLeft(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

}  // namespace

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

SeatRunner::SeatRunner(SeatSettings settings) : settings(std::move(settings)) {}

SeatRunner::~SeatRunner() {
    if (launcher > 0)
        stopLauncher(false);
}

bool SeatRunner::prepare(const std::string &fieldText, tincta::MoveRecord &move) {
    return prepareSeatFolder(settings.dir, fieldText, &move.fault);
}

std::optional<int> SeatRunner::readAnswer() {
    return readSeatAnswer(settings.dir);
}

bool SeatRunner::startLauncher() {
    std::vector<std::string> argv;
    const bool sandboxed = !settings.bwrap.empty();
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
    const int log = settings.errorLog.empty()
                        ? -1
                        : ::open(settings.errorLog.c_str(),
                                 O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644);
    ChildStreams streams;
    streams.error = log;
    streams.control = sockets[1];
    launcher = startChild(argv, sandboxed ? std::string() : settings.dir, streams);
    ::close(sockets[1]);
    if (log >= 0)
        ::close(log);
    if (launcher < 0) {
        ::close(sockets[0]);
        return false;
    }
    control = sockets[0];
    if (settings.guard)
        settings.guard->programStarted(settings.guardSlot, launcher);

    launch::ReplyMessage reply;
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
    if (settings.guard)
        settings.guard->programEnded(settings.guardSlot);
    endChild(launcher, kill);
    launcher = -1;
}

bool SeatRunner::send(int request) {
    launch::RequestMessage message;
    message.request = request;
    message.turn = nextTurn;
    return ::send(control, &message, sizeof message, MSG_NOSIGNAL) ==
           static_cast<ssize_t>(sizeof message);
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
        const ssize_t count = ::recv(control, data + got, sizeof reply - got, 0);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return Wait::Gone;
        got += static_cast<std::size_t>(count);
    }
    return Wait::Got;
}

void SeatRunner::run(tincta::MoveRecord &move) {
    using tincta::Verdict;
    if (launcher < 0 && !startLauncher()) {
        move.failure = Verdict::NotStarted;
        return;
    }
    launch::ReplyMessage reply;
    if (!send(launch::RunTurn)) {
        stopLauncher(true);
        move.failure = Verdict::NotStarted;
        return;
    }
    const Wait started = receive(settings.startLimitMs, reply);
    if (started != Wait::Got || reply.reply != launch::Started) {
        // A launcher that cannot start the program, or went away, is
        // started afresh for the next turn.
        if (started != Wait::Got)
            stopLauncher(true);
        else if (reply.reply == launch::NotRun)
            move.startError = reply.value;
        move.failure = Verdict::NotStarted;
        return;
    }
    const auto finished = [this, &move](const launch::ReplyMessage &reply) {
        move.cpuMs = static_cast<double>(reply.cpuMicroseconds) / 1000.0;
        move.wallMs = static_cast<double>(reply.wallMicroseconds) / 1000.0;
        move.outputBytes = reply.outputBytes;
        move.answerFile = answerFileLeft(settings.dir);
    };

    const Wait answered = receive(settings.moveLimitMs, reply);
    if (answered == Wait::Got && reply.reply == launch::Finished) {
        if (WIFSIGNALED(reply.value))
            move.signal = WTERMSIG(reply.value);
        else if (WIFEXITED(reply.value))
            move.exitStatus = WEXITSTATUS(reply.value);
        finished(reply);
        return;
    }
    if (answered == Wait::Gone) {
        // The program killed its launcher: what it left is ended here, and
        // the answer, if any, is read as after any other end.
        stopLauncher(true);
        return;
    }
    // Too slow: the launcher ends the program and all it started; one that
    // does not answer is killed, and its strays are ended here.
    move.failure = Verdict::TimedOut;
    if (!send(launch::KillTurn) || receive(kEndTurnLimitMs, reply) != Wait::Got ||
        reply.reply != launch::Finished) {
        stopLauncher(true);
        return;
    }
    finished(reply);
}

}  // namespace arena
