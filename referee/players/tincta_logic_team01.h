#pragma once

#include "program_runner.h"
#include "tincta_logic.h"

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

namespace tincta {

// How a program player runs its program. The defaults are the referee's.
struct ProgramSettings {
    int startLimitMs = 30000;  // how long the program may take to start
    int moveLimitMs = 3000;    // how long it may then take to finish
    // Where the program runs and the exchange files lie; empty for the
    // current directory.
    std::string directory;
    // File that collects the program's standard error, appended to; empty
    // discards it. Standard output is always discarded.
    std::string errorLog;
    // Runs the program in a process group of its own and ends the whole
    // group after every turn, so no process it started outlives the turn.
    bool ownProcessGroup = false;
    std::ostream *trace = nullptr;  // trace lines; standard error when null
    // Told the program's process id as soon as it has started, on the turn's
    // thread. With ownProcessGroup it is also the id of the program's group,
    // so that an owner can end a turn early, e.g. when its run is interrupted.
    std::function<void(long long processId)> onStarted;
    // Runs the turns instead, when set; `directory`, `errorLog`,
    // `ownProcessGroup` and `onStarted` are then the runner's business.
    std::shared_ptr<ProgramRunner> runner;
};

// A player whose every turn runs an outside program afresh: the field goes
// to it in the field file, its colour comes back in the answer file.
class TinctaLogicTeam01 : public ITinctaLogic {
public:
    explicit TinctaLogicTeam01(std::string programPath, ProgramSettings settings = {});
    int chooseColour(const Field &field) override;
    ~TinctaLogicTeam01() override;

    ProgramOutcome lastOutcome() const { return outcome; }

    // The command text: blanks separate the program from its arguments, and
    // double quotes group a name that holds blanks.
    std::string programPath;

private:
    std::string pathOf(const char *name) const;
    // Starts the program and waits for it: NotStarted, TimedOut, or Answered
    // once it has finished (the answer file is not read yet).
    ProgramOutcome runProgram() const;

    ProgramSettings settings;
    ProgramOutcome outcome = ProgramOutcome::None;
};

}  // namespace tincta
