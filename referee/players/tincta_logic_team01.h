#pragma once

#include "referee/core/tincta_logic.h"
#include "referee/players/program_runner.h"

#include <iosfwd>
#include <memory>
#include <string>

namespace tincta {

// How a program player runs its program. The defaults are the referee's.
struct ProgramSettings {
    int startLimitMs = 30000;       // how long the program may take to start
    int moveLimitMs = 3000;         // how long it may then take to finish
    std::ostream *trace = nullptr;  // trace lines; standard error when null
    // Runs the turns instead, when set.
    std::shared_ptr<ProgramRunner> runner;
};

// A player whose every turn runs an outside program afresh: the field goes
// to it in the field file, its colour comes back in the answer file.
class TinctaLogicTeam01 : public ITinctaLogic {
public:
    explicit TinctaLogicTeam01(std::string programPath, ProgramSettings settings = {});
    int chooseColour(const Field &field) override;
    ~TinctaLogicTeam01() override;

    // The latest move: its colour and why the program gave none, when it
    // did not, with what the runner saw of the run.
    MoveRecord lastMove() const override { return move; }

    // The command text: blanks separate the program from its arguments, and
    // double quotes group a name that holds blanks.
    std::string programPath;

private:
    // Starts the program and waits for it: NotStarted, TimedOut, or None
    // once it has ended (the answer file is not read yet).
    Verdict runProgram() const;

    ProgramSettings settings;
    MoveRecord move;
};

}  // namespace tincta
