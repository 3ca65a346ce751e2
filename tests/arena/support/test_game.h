#pragma once

#include "arena/play/interrupt_guard.h"
#include "arena/play/play_game.h"
#include "arena/play/seat_runner.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace arena_test {

// The program at `path` as the arena holds its launcher: read once.
inline std::shared_ptr<const arena::LauncherImage> launcherImage(const std::string &path) {
    std::string error;
    std::shared_ptr<const arena::LauncherImage> image = arena::LauncherImage::read(path, &error);
    EXPECT_TRUE(image) << error;
    return image;
}

// Plays `setup` as a run plays a game: its programs with `limits`, started
// by the launcher beside the test program when the setup names no launch,
// and with a guard of its own (no other may exist meanwhile) when it names
// none.
inline arena::PlayedGame playGame(arena::GameSetup setup, const arena::ProgramLimits &limits = {}) {
    static const arena::ProgramLaunch plain = [] {
        arena::ProgramLaunch launch;
        launch.launcher = launcherImage(arena::findLauncher());
        return launch;
    }();
    arena::ProgramLaunch launch = setup.launch ? *setup.launch : plain;
    launch.limits = limits;
    setup.launch = &launch;
    std::optional<arena::InterruptGuard> own;
    if (!setup.guard) {
        own.emplace(2 * (setup.slot + 1));
        setup.guard = &*own;
    }
    return arena::playGame(setup);
}

}  // namespace arena_test
