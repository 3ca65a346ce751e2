#pragma once

#include "referee/core/verdict.h"

#include <optional>
#include <string>

namespace tincta {

// One move as the player that made it saw it, filled where the move is
// made: the colour, and for a program how its run went. The manager adds it
// to its report of the turn, so that whoever reports on a game finds the
// whole move in one place.
struct MoveRecord {
    int colour = 0;  // the colour named; -1 when a program gave none
    // Why a program gave no colour: NotStarted, TimedOut, NoAnswer or
    // BadFolder.
    Verdict failure = Verdict::None;
    std::optional<double> wallMs;   // the move's wall time, when it was measured
    std::optional<double> cpuMs;    // the CPU time of a program and all it started
    int signal = 0;                 // the signal that ended a program (not its kill at the limit)
    std::optional<int> exitStatus;  // the status that a program exited with
    // The bytes that a program wrote to its standard output, which nobody
    // reads: a program that prints its answer shows here.
    long long outputBytes = 0;
    // The program left a file under the answer's name, whether or not it
    // held a number: tells "wrote no answer" from "wrote a bad one".
    bool answerFile = false;
    // A program's end was never reported in time (its launcher kept no
    // deadline): how long the program itself ran is not known.
    bool endUnreported = false;
    // Why the program could not be run, as an errno value; 0 when it ran or
    // nobody knows.
    int startError = 0;
    // The program is a script whose #! line ends with a carriage return
    // (Windows line ends), which the system reads as part of the name of
    // its interpreter or of the interpreter's argument: the likely cause of
    // a program that could not be run or that failed. Set only when it
    // failed so.
    bool windowsLineEnds = false;
    // The referee's own failure to run the move, which charges no player:
    // what went wrong, in one line.
    std::string fault;
};

}  // namespace tincta
