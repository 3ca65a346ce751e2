#pragma once

namespace arena {

// Stops a run cleanly on Ctrl-C (SIGINT), SIGTERM, SIGHUP, or SIGPIPE when
// the reader of the results has gone away. Player programs run under
// launchers in process groups of their own, so the terminal's interrupt
// never reaches them: the guard knows the launcher's group of each seat of
// each game slot and ends those groups itself, at once, from the signal
// handler; what a program started outside its group is then ended by the
// arena as a stray. A second
// signal ends the arena the usual way. One guard at a time.
class InterruptGuard {
public:
    explicit InterruptGuard(int slots);
    ~InterruptGuard();
    InterruptGuard(const InterruptGuard &) = delete;
    InterruptGuard &operator=(const InterruptGuard &) = delete;

    bool interrupted() const;
    // The signal that interrupted the run, or 0.
    int signal() const;

    // `group` is the process group that the slot (one seat of a game slot)
    // runs now. A group that starts after the interrupt is ended at once.
    void programStarted(int slot, long long group);
    void programEnded(int slot);

    // What the signal does, for callers that stop a run themselves.
    void interrupt(int signal);
};

}  // namespace arena
