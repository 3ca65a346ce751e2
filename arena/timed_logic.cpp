#include "timed_logic.h"

#include <chrono>
#include <cmath>

namespace arena {

int TimedLogic::chooseColour(const tincta::Field &field) {
    const auto start = std::chrono::steady_clock::now();
    const int colour = player.chooseColour(field);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    // Finer digits are noise; and times that are whole microseconds read
    // back from JSON lines exactly, so merged runs sum up the same.
    lastMs = std::round(took.count() * 1000.0) / 1000.0;
    return colour;
}

}  // namespace arena
