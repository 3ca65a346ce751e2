#pragma once

// The messages between the arena and its launcher, over a stream socket
// that the launcher finds as descriptor 3. The launcher lives as long as a
// seat's game: it starts the seat's program once per turn, and ends every
// process the program started when the turn is over. Both sides are built
// from this one header, so the fixed-size records need no encoding.

#include <cstdint>

namespace arena::launch {

constexpr int kControlFd = 3;

enum Request : std::int32_t {
    RunTurn = 1,   // start the program; `turn` is the turn number, for the log
    KillTurn = 2,  // end the running program and everything it started
};

enum Reply : std::int32_t {
    Ready = 1,     // the launcher is up (sent once, first)
    Started = 2,   // the program runs; `value` is its process id
    NotRun = 3,    // the program could not be run; `value` is the errno
    Finished = 4,  // the turn is over; `value` is the program's wait status
};

struct RequestMessage {
    std::int32_t request = 0;
    std::int32_t turn = 0;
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
};

}  // namespace arena::launch
