#pragma once

// The messages between the arena and its launcher, over a stream socket
// that the launcher finds as descriptor 3. The launcher lives as long as a
// seat's game: it prepares the seat's folder and starts the seat's program
// once per turn, and ends every process the program started when the turn
// is over. The arena never touches the folder itself, which in a sandbox
// it cannot even see: the field goes to the launcher with each turn, and
// the answer file comes back as an open descriptor. Both sides are built
// from this one header, so the fixed-size records need no encoding.

#include <cstdint>

namespace arena::launch {

constexpr int kControlFd = 3;

// The launcher's own program: the arena starts every launcher from a copy
// that it holds open, which the launcher finds as descriptor 4 and closes
// at once. In a sandbox bubblewrap runs it by this path.
constexpr int kImageFd = 4;
constexpr char kImagePath[] = "/proc/self/fd/4";

// The field file's text is 41 lines of 45 digits; a request carries no more.
constexpr int kMaxFieldBytes = 4096;

// Where a turn's output begins in the seat's error log, the launcher writes
// a line of its own: this, the turn's number, " ---".
constexpr char kTurnMark[] = "--- turn ";

// One request a turn, so that a turn costs the arena and its launcher one
// exchange each way on its way to the program and back.
enum Request : std::int32_t {
    // Clear both exchange names in the folder, write the field file and
    // start the program. `fieldBytes` bytes of the field's text follow the
    // request; `turn` is the turn number, for the error log.
    PlayTurn = 1,
};

enum Reply : std::int32_t {
    Ready = 1,      // the launcher is up (sent once, first)
    BadFolder = 2,  // the folder could not be made ready, and the program
                    // was not started; `value` is the errno, or 0 when the
                    // folder held more than its limit at the end of the
                    // turn before, and was emptied
    Started = 3,    // the program runs; `value` is its process id
    NotRun = 4,     // the program's exec failed; `value` is the errno
    Finished = 5,   // the turn is over; `value` is the program's wait status
    NotSetUp = 6,   // the launcher could not make or set up the program's
                    // process before its exec (nothing of the program ran);
                    // `value` is the errno, `step` what failed
};

// The steps of a program's start: what a NotSetUp reply's `step` names is
// one of the launcher's own, before the program's exec.
enum StartStep : std::int32_t {
    CloneStep,
    SessionStep,
    OutputStep,
    SignalsStep,
    LimitsStep,
    GroupStep,
    UserStep,
    ParentDeathStep,
    CapabilitiesStep,
    ExecStep,
};

inline const char *startStepName(std::int32_t step) {
    static const char *const names[] = {
        "clone",
        "setsid",
        "dup2",
        "the signal mask",
        "setrlimit",
        "setresgid",
        "setresuid",
        "prctl(PR_SET_PDEATHSIG)",
        "dropping CAP_SYS_PTRACE",
        "execve",
    };
    return step >= 0 && step < static_cast<std::int32_t>(sizeof names / sizeof *names)
               ? names[step]
               : "setting up";
}

// What a PlayTurn request's `flags` may ask besides the turn.
enum RequestFlag : std::int32_t {
    // Count the names that the folder holds at the end of the turn beyond
    // those it held before the first turn that asked this, for a caller
    // that tells a program that keeps files between its turns.
    CountNames = 1,
};

struct RequestMessage {
    std::int32_t request = 0;
    std::int32_t turn = 0;
    std::int32_t fieldBytes = 0;
    std::int32_t flags = 0;  // RequestFlag bits
};

struct ReplyMessage {
    std::int32_t reply = 0;
    std::int32_t value = 0;
    // With Finished: CPU time of the program and all it started, in µs.
    std::int64_t cpuMicroseconds = 0;
    // With Finished: wall time from starting the program to its end, or to
    // its kill, in µs, by the launcher's clock.
    std::int64_t wallMicroseconds = 0;
    // With Finished: the bytes that the program and all it started wrote to
    // standard output in the turn. Nothing of it is kept; a program that
    // prints its answer instead of writing it to the answer file shows here.
    std::int64_t outputBytes = 0;
    // With Finished: 1 when the program was still running at the move
    // limit and was killed, or ended only after it.
    std::int32_t timedOut = 0;
    // With Finished: 1 when a descriptor of the answer file, a regular
    // file, comes with the message (SCM_RIGHTS), read-only.
    std::int32_t answerAttached = 0;
    // With Finished: 1 when anything at all lies under the answer's name,
    // so that a program that gave no answer can be told it wrote none, or
    // a bad one.
    std::int32_t answerLeft = 0;
    // With NotSetUp: the StartStep that failed.
    std::int32_t step = 0;
    // With Finished, when the request asked CountNames: the names that the
    // program left in the folder besides the two exchange names; else -1.
    std::int32_t namesLeft = -1;
};

}  // namespace arena::launch
