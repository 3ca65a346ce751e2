/*
 * Measures the wrapped player's chooseColour on the steady clock and keeps the time of the latest
 * call, which lastMove falls back on when the player's own record carries no wall time.
 */
#include "arena/play/timed_logic.h"

#include "arena/results/move_times.h"

#include <chrono>

namespace arena {

int TimedLogic::chooseColour(const tincta::Field &field) {
    const auto start = std::chrono::steady_clock::now();
    const int colour = player.chooseColour(field);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    lastMs = took.count();
    return colour;
}

tincta::MoveRecord TimedLogic::lastMove() const {
    tincta::MoveRecord move = player.lastMove();
    move.wallMs = wholeMicroseconds(move.wallMs.value_or(lastMs));
    return move;
}

}  // namespace arena
