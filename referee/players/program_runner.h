#pragma once

#include "referee/core/move_record.h"

#include <optional>
#include <string>

namespace tincta {

// Runs a program player's turns in a way of its owner's choosing, in place
// of starting the program afresh through Qt in the current directory. The
// program player still writes the trace and reads the verdict off the
// move; the runner owns where the files lie and how the program runs, and
// fills in what it saw of the run.
class ProgramRunner {
public:
    virtual ~ProgramRunner() = default;
    // Makes sure that the program starts with the field file holding
    // `fieldText` and no answer file, whatever it left under either name:
    // now, or in run() just before the start. False when that failed, with
    // `move` saying why: its `failure` when the program is to blame, its
    // `fault` when the runner itself failed.
    virtual bool prepare(const std::string &fieldText, MoveRecord &move) = 0;
    // Runs the program once and records how the run went in `move`: its
    // `failure` is NotStarted, TimedOut or BadFolder (its folder could not
    // be made ready), its `fault` says when the runner itself failed, or the
    // failure stays None once the program has ended (the answer file is not
    // read yet).
    virtual void run(MoveRecord &move) = 0;
    // The first integer of the answer file, read as readAnswerFile reads it.
    virtual std::optional<int> readAnswer() = 0;
};

}  // namespace tincta
