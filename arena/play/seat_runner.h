#pragma once

#include "arena/launcher/launch_protocol.h"
#include "arena/play/program_launch.h"
#include "arena/play/sandbox.h"
#include "referee/players/program_runner.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace arena {

class InterruptGuard;
class SeatCgroups;

// How one seat's program is run in one game.
struct SeatSettings {
    std::vector<std::string> command;  // the program and its arguments, split
    std::string programFile;           // what the first word runs, found once
    // Without a sandbox: the seat's folder, which exists, the program's
    // current directory. In a sandbox the folder is the sandbox's own.
    std::string dir;
    std::string errorLog;  // the program's standard error, appended; empty: discarded
    ProgramLimits limits;  // its time, its folder's space, and in a sandbox the rest
    std::shared_ptr<const LauncherImage> launcher;  // the launcher program
    std::vector<std::string> environment;           // all the program gets, NAME=VALUE
    std::vector<int> processors;                    // where it runs; empty: anywhere
    // Run in a sandbox, through this bubblewrap, when not empty.
    std::string bwrap;
    SandboxSeat sandbox;
    std::uint32_t uid = 0;                 // the program's user, when the arena is root
    const SeatCgroups *cgroups = nullptr;  // the seat's cgroup, when there is one
    int cgroupSeat = 0;
    InterruptGuard *guard = nullptr;  // told the launcher's process group
    int guardSlot = 0;
};

// The settings of seat `team` of game slot `slot` for a program player,
// with its folder `dir` (none in a sandbox): the program found on the
// arena's PATH, its environment, processors, sandbox, user and cgroup.
SeatSettings seatSettings(const ProgramLaunch &launch, const PlayerSpec &player, int slot, int team,
                          const std::string &dir);

// Runs a seat's program for the program player, through one launcher for
// the whole game (in the seat's sandbox, when asked): the launcher clears
// the exchange names in the seat's folder and writes the field before each
// turn, starts the program, ends all it started when the turn is over, and
// hands the answer file back open. Every reply of the launcher's has a
// deadline: a launcher that misses one is killed with every process of the
// seat, and the seat is charged as its program would be, once the launcher
// has been ready. Before the program's own code runs, every failure is the
// arena's (or the machine's) and charges nobody: it is tried once more,
// and then is the move's fault, which stops the run.
class SeatRunner : public tincta::ProgramRunner {
public:
    explicit SeatRunner(SeatSettings settings);
    ~SeatRunner() override;
    SeatRunner(const SeatRunner &) = delete;
    SeatRunner &operator=(const SeatRunner &) = delete;

    // Starts the launcher for the game's first turn and keeps the field
    // for run(), where the launcher writes it. Fails with the move's fault
    // when the launcher, twice, misses its start deadline or ends before
    // it is ready (the arena's own setting up of the seat failed: nothing
    // of the program ran).
    bool prepare(const std::string &fieldText, tincta::MoveRecord &move) override;
    // Has the launcher make the folder ready and start the program. Fails
    // with BadFolder when what the program left keeps its folder from being
    // made ready (its folder full, its files too many, made unwritable),
    // with NotStarted when the program's exec fails for a reason of its own
    // (its file missing, not executable, of no format the kernel runs), or
    // with the move's fault when the arena's own start of the program fails
    // twice: a step before the program's exec, its exec for a reason of the
    // machine's, or its scratch space (without a sandbox, a full disk while
    // the folder holds no more than its limit). Otherwise fills in the
    // move's failure (NotStarted, TimedOut), its wall time from
    // the program's start to its end (or its kill) as the launcher saw them,
    // the CPU time of all it ran, and the signal or the exit status that
    // ended the program. The wall time leaves out the arena's own work
    // around a move: writing the field, starting the launcher or its
    // sandbox, reading the answer, and any wait of the arena's for the
    // machine; it is left empty when the launcher did not tell it (the
    // program did not start, or the launcher went away or missed its
    // deadline, the move limit and a grace). The signal is left out when
    // the program was killed at the limit.
    void run(tincta::MoveRecord &move) override;
    std::optional<int> readAnswer() override;

    // The number of the turn about to be played, as the error log marks it.
    void setTurn(int turn) { nextTurn = turn; }
    // Whether the launcher counts, at the end of each turn, the names that
    // the program left in its folder (a file it keeps between its turns),
    // and how many it left after the last turn: -1 when not counted.
    void countNames(bool count) { namesCounted = count; }
    int namesLeft() const { return lastNames; }

private:
    // How the start of a turn went, as the launcher replied (NotRun: the
    // program's exec failed; NotSetUp: a step before it), or it Missed its
    // deadline, or its launcher is Gone; ArenaFailed: what failed is the
    // arena's or the machine's, and failed twice.
    enum class Start { Started, NotRun, NotSetUp, BadFolder, Missed, Gone, ArenaFailed };
    Start startTurn(launch::ReplyMessage &reply);
    // What failed of the arena's own, or the machine's, in a start that
    // went as `start` with `reply`, in one line; empty when nothing did, or
    // the program is to blame.
    std::string arenasFailure(Start start, const launch::ReplyMessage &reply) const;
    // Starts the turn's program as startTurn does, trying once more what
    // failed of the arena's own: ArenaFailed, with `fault` saying why, when
    // it fails again.
    Start startProgram(launch::ReplyMessage &reply, std::string *fault);
    // Starts the launcher and waits until it is ready; false, with `fault`
    // saying why, when it missed its deadline or ended before it (nothing
    // of the program's has run then: the failure is the arena's).
    bool startLauncher(std::string *fault);
    // Runs `attempt` once more after a pause when it fails; false when it
    // fails again. Everything before a program's own code runs is the
    // arena's, and a failure of the machine's (a quota, a limit of
    // processes or memory) may be gone a moment later.
    static bool retried(const std::function<bool()> &attempt);
    // Returns the launcher's wait status.
    int stopLauncher(bool kill);
    // The next reply, within `ms`; false on time-out or a launcher gone.
    enum class Wait { Got, TimedOut, Gone };
    Wait receive(int ms, launch::ReplyMessage &reply);
    bool send(int request, const std::string &payload = std::string());
    void dropAnswer();
    bool sandboxed() const { return !settings.bwrap.empty(); }

    SeatSettings settings;
    pid_t launcher = -1;
    int control = -1;
    int answer = -1;  // the last turn's answer file, open
    int nextTurn = 0;
    bool namesCounted = false;
    int lastNames = -1;
    std::string field;  // the field of the turn about to be played
};

// The first line of `log` from byte `offset` on that is no turn's mark,
// cut to 200 bytes and printable (terminal_text.h): what a
// launcher or bubblewrap said as it failed. Empty when there is none.
std::string launcherWords(const std::string &log, std::uintmax_t offset = 0);

// Whether a move that took `wallMicroseconds` by its launcher's clock is
// late: longer than the move limit. A move of the limit exactly is in time.
bool lateMove(std::int64_t wallMicroseconds, int moveLimitMs);

// The launcher program beside the arena's own, or where an installation
// keeps it; empty when there is none.
std::string findLauncher();

}  // namespace arena
