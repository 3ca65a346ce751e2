#pragma once

#include "launch_protocol.h"
#include "program_runner.h"
#include "sandbox.h"

#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace arena {

class InterruptGuard;

// How one seat's program is run in one game.
struct SeatSettings {
    std::vector<std::string> command;  // the program and its arguments, split
    std::string dir;                   // the seat's folder: the program's current directory
    std::string errorLog;              // the program's standard error, appended; empty: discarded
    int startLimitMs = 30000;
    int moveLimitMs = 3000;
    std::string launcher;  // the launcher program
    // Run in a sandbox, through this bubblewrap, when not empty.
    std::string bwrap;
    SandboxSeat sandbox;
    SandboxLimits limits;
    InterruptGuard *guard = nullptr;  // told the launcher's process group
    int guardSlot = 0;
};

// Runs a seat's program for the program player, through one launcher for
// the whole game (in the seat's sandbox, when asked): the launcher starts
// the program each turn and ends all it started when the turn is over. The
// exchange files lie in the seat's folder, cleared before every turn.
class SeatRunner : public tincta::ProgramRunner {
public:
    explicit SeatRunner(SeatSettings settings);
    ~SeatRunner() override;
    SeatRunner(const SeatRunner &) = delete;
    SeatRunner &operator=(const SeatRunner &) = delete;

    bool prepare(const std::string &fieldText, tincta::MoveRecord &move) override;
    // Fills in the move's failure (NotStarted, TimedOut), its wall time from
    // the program's start to its end (or its kill) as the launcher saw them,
    // the CPU time of all it ran, and the signal or the exit status that
    // ended the program. The wall time leaves out the arena's own work
    // around a move: writing the field, starting the launcher or its
    // sandbox, reading the answer, and any wait of the arena's for the
    // machine; it is left empty when the launcher did not tell it (the
    // program did not start, or the launcher went away or did not answer
    // the kill). The signal is left out when the arena killed the program.
    void run(tincta::MoveRecord &move) override;
    std::optional<int> readAnswer() override;

    // The number of the turn about to be played, as the error log marks it.
    void setTurn(int turn) { nextTurn = turn; }

private:
    bool startLauncher();
    void stopLauncher(bool kill);
    // The next reply, within `ms`; false on time-out or a launcher gone.
    enum class Wait { Got, TimedOut, Gone };
    Wait receive(int ms, launch::ReplyMessage &reply);
    bool send(int request);

    SeatSettings settings;
    pid_t launcher = -1;
    int control = -1;
    int nextTurn = 0;
};

// The launcher program beside the arena's own, or where an installation
// keeps it; empty when there is none.
std::string findLauncher();

}  // namespace arena
