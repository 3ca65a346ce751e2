#pragma once

#include "game_record.h"
#include "maps.h"
#include "player_factory.h"

#include <cstdint>
#include <string>
#include <vector>

namespace arena {

class InterruptGuard;

// A player of the run, as the command line named it.
struct PlayerSpec {
    std::string name;  // the text given, as results show it
    tincta::PlayerKind kind = tincta::kBuiltInPlayer;
    std::string command;  // for a program: the command text to run
};

// Everything one game needs. Each game has its own directory to run its
// programs in, since they exchange files by bare names.
struct GameSetup {
    int index = 0;
    int map = 0;
    const GameMap *gameMap = nullptr;
    const PlayerSpec *seats[2] = {nullptr, nullptr};  // team 0, team 1
    int playerIndex[2] = {0, 0};
    int startLimitMs = 30000;
    int moveLimitMs = 3000;
    std::string workDir;  // an existing directory
    // An existing directory for the trace and the programs' standard error,
    // or empty to keep neither.
    std::string recordDir;
    std::uintmax_t stderrLimit = 0;   // bytes kept of each program's standard error
    InterruptGuard *guard = nullptr;  // null: the game cannot be interrupted
    int slot = 0;                     // this game's slot in the guard
};

// What one turn did, as the replay shows it.
struct TurnRecord {
    int turn = 0;
    int team = 0;
    bool played = false;  // false when the team was out and passed
    int colour = 0;       // the player's answer, when played
    int scores[2] = {0, 0};
    double ms = 0.0;                                  // the move's wall time, when played
    Verdict out[2] = {Verdict::None, Verdict::None};  // who went out in this turn, and why
};

struct PlayedGame {
    GameResult result;
    std::vector<TurnRecord> turns;
    // The run was interrupted before the game ended; its result is void.
    bool interrupted = false;
    // The trace file of the game's records could not be written whole.
    bool traceLost = false;
};

// Plays one game to its end through the referee's own manager and players.
PlayedGame playGame(const GameSetup &setup);

}  // namespace arena
