#pragma once

#include "interrupt_guard.h"
#include "play_game.h"
#include "seat_runner.h"

#include <optional>

namespace arena_test {

// Plays `setup` as a run plays a game, with the launcher beside the test
// program when the setup names no launch, and with a guard of its own (no
// other may exist meanwhile) when it names none.
inline arena::PlayedGame playGame(arena::GameSetup setup) {
    static const arena::ProgramLaunch plain = [] {
        arena::ProgramLaunch launch;
        launch.launcher = arena::findLauncher();
        return launch;
    }();
    if (!setup.launch)
        setup.launch = &plain;
    std::optional<arena::InterruptGuard> own;
    if (!setup.guard) {
        own.emplace(2 * (setup.slot + 1));
        setup.guard = &*own;
    }
    return arena::playGame(setup);
}

}  // namespace arena_test
