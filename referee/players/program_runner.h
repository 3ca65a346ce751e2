#pragma once

#include <optional>
#include <string>

namespace tincta {

// How the latest turn of a program player ended.
enum class ProgramOutcome {
    None,            // no turn played yet
    Answered,        // the program finished and left a number
    NotStarted,      // the program did not start within the start limit
    TimedOut,        // the program did not finish within the move limit
    NoAnswer,        // the program finished but left no readable number
    ExchangeFailed,  // the exchange files could not be made ready: no fault of the program
};

// Runs a program player's turns in a way of its owner's choosing, in place
// of starting the program afresh through Qt in the program player's
// directory. The program player still writes the trace and judges the
// outcome; the runner owns where the files lie and how the program runs.
class ProgramRunner {
public:
    virtual ~ProgramRunner() = default;
    // Leaves the field file holding `fieldText` and no answer file, whatever
    // the program left under either name. False when that failed.
    virtual bool prepare(const std::string &fieldText) = 0;
    // Runs the program once: NotStarted, TimedOut, or Answered once it has
    // finished (the answer file is not read yet).
    virtual ProgramOutcome run() = 0;
    // The first integer of the answer file, read as readAnswerFile reads it.
    virtual std::optional<int> readAnswer() = 0;
};

}  // namespace tincta
