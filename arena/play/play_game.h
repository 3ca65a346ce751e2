#pragma once

#include "arena/plan/maps.h"
#include "arena/play/program_launch.h"
#include "arena/results/game_result.h"

#include <cstdint>
#include <string>
#include <vector>

namespace arena {

class InterruptGuard;

// Everything one game needs. Each seat of each game has a folder of its own
// to run its program in, since programs exchange files by bare names.
struct GameSetup {
    std::string id;  // the game's identity, as its result carries it
    int index = 0;
    int map = 0;
    const GameMap *gameMap = nullptr;
    const PlayerSpec *seats[2] = {nullptr, nullptr};  // team 0, team 1
    int playerIndex[2] = {0, 0};
    // An existing directory of this game alone; the seats' folders are
    // made in it.
    std::string workDir;
    // How its programs start, and what they may use; never null.
    const ProgramLaunch *launch = nullptr;
    // An existing directory for the programs' standard error, or empty to
    // keep none and no trace.
    std::string recordDir;
    InterruptGuard *guard = nullptr;  // never null
    int slot = 0;  // this game's slot: its seats have the guard's slots 2 slot and 2 slot + 1
};

struct PlayedGame {
    GameRecord record;
    // The run was interrupted before the game ended; its result is void.
    bool interrupted = false;
    // The arena itself failed in the game (it could not make a seat's
    // folder ready); the result is void and charges no player.
    std::string failure;
    // The referee's trace lines of the game, for its records; empty without.
    std::string trace;
};

// Plays one game to its end through the referee's own manager and players.
PlayedGame playGame(const GameSetup &setup);

}  // namespace arena
