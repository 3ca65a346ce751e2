#pragma once

#include "arena/play/program_launch.h"
#include "referee/core/field.h"
#include "referee/core/move_record.h"
#include "referee/core/verdict.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

namespace tincta {
class ITinctaLogic;
}

namespace arena {

class InterruptGuard;
class SeatRunner;

// A program in a seat of its own outside any game, on fields of the
// caller's choosing: exactly the seat that a game gives it (seat 0 of game
// slot `slot`: the same launcher, sandbox, user, processors, limits,
// environment and kind of folder), its turns one after another in one
// folder, as a game's turns of one seat are, so that what the program
// leaves there is there for its next turn. The trial turn before the first
// game, a re-run of a recorded turn and the entry check all play here.
class LoneSeat {
public:
    // Its folder (without a sandbox) and its standard error lie in
    // `scratch` under `name`, as deep as a game's seat folder, so that
    // what a program does to the folders around its own goes where it goes
    // in the games; both go with the seat. Its limits are the launch's.
    LoneSeat(const ProgramLaunch &launch, const PlayerSpec &player, int slot,
             const std::string &scratch, const std::string &name, InterruptGuard &guard);
    ~LoneSeat();
    LoneSeat(const LoneSeat &) = delete;
    LoneSeat &operator=(const LoneSeat &) = delete;

    // False, with `error` saying why, when its folder could not be made.
    bool make(std::string *error);

    // One turn on `field`, as the program is to see it (its own corner at
    // the top-left), judged as a game's program player judges it.
    struct Turn {
        tincta::MoveRecord move;  // its colour, or -1 with why; its times
        // As a game would judge the move: None for a legal colour, else the
        // move's failure, BadColour or CornerColour; None too when the
        // arena itself failed (move.fault says why).
        tincta::Verdict verdict = tincta::Verdict::None;
        bool ownCorner = false;  // with CornerColour: its own corner's colour
        std::string error;       // its standard error of the turn (turnError)
        int namesLeft = -1;      // with countNames: the names it left in its folder
        // Why in words, as a game's out_words say it; empty when legal.
        std::string words() const;
    };
    Turn play(const tincta::Field &field);

    // Whether each turn counts the names that the program left in its
    // folder (the exchange names aside).
    void countNames(bool count) { counting = count; }

private:
    const ProgramLaunch &launch;
    const PlayerSpec &player;
    const int slot;
    const std::string scratch;
    const std::string name;
    InterruptGuard &guard;
    std::string log;
    std::ostream nowhere{nullptr};  // the program player's trace
    std::shared_ptr<SeatRunner> runner;
    std::unique_ptr<tincta::ITinctaLogic> program;
    bool counting = false;
    int turns = 0;
    std::uintmax_t logEnd = 0;
};

}  // namespace arena
