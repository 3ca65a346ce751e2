#include "arena/play/interrupt_guard.h"

#include <atomic>
#include <cassert>
#include <cerrno>
#include <csignal>
#include <iterator>

#include <signal.h>
#include <sys/types.h>

namespace arena {

namespace {

// The handler may touch nothing but lock-free atomics and kill().
static_assert(std::atomic<long long>::is_always_lock_free);

std::atomic<int> stopSignal{0};
std::atomic<long long> *groups = nullptr;
std::atomic<int> groupCount{0};
// The signals that stop a run, and what they did before the guard.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
struct sigaction previous[std::size(kStopSignals)];

void endGroups() {
    const int count = groupCount.load();
    for (int slot = 0; slot < count; ++slot) {
        const long long group = groups[slot].load();
        if (group > 0)
            ::kill(static_cast<pid_t>(-group), SIGKILL);
    }
}

void onSignal(int signal) {
    // kill() of a group already gone sets errno, which the code it
    // interrupted may be about to read.
    const int savedErrno = errno;
    int expected = 0;
    stopSignal.compare_exchange_strong(expected, signal);
    endGroups();
    errno = savedErrno;
}

}  // namespace

InterruptGuard::InterruptGuard(int slots) {
    assert(groups == nullptr);
    stopSignal = 0;
    groups = new std::atomic<long long>[slots];
    for (int slot = 0; slot < slots; ++slot)
        groups[slot] = 0;
    groupCount = slots;

    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
        struct sigaction action = {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        // The first signal stops the run; a second one ends the arena at
        // once. A reader that went away (SIGPIPE) only stops the run: what
        // is still written to it fails quietly while the run cleans up.
        action.sa_flags = SA_RESTART | (kStopSignals[i] == SIGPIPE ? 0 : SA_RESETHAND);
        ::sigaction(kStopSignals[i], &action, &previous[i]);
    }
}

InterruptGuard::~InterruptGuard() {
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i)
        ::sigaction(kStopSignals[i], &previous[i], nullptr);
    groupCount = 0;
    delete[] groups;
    groups = nullptr;
}

bool InterruptGuard::interrupted() const {
    return stopSignal.load() != 0;
}

int InterruptGuard::signal() const {
    return stopSignal.load();
}

void InterruptGuard::programStarted(int slot, long long group) {
    groups[slot].store(group);
    // The handler may have swept the slots just before this store; one of
    // the two sees the other, so the group ends either way.
    if (interrupted())
        ::kill(static_cast<pid_t>(-group), SIGKILL);
}

void InterruptGuard::programEnded(int slot) {
    groups[slot].store(0);
}

void InterruptGuard::interrupt(int signal) {
    onSignal(signal);
}

}  // namespace arena
