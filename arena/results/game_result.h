#pragma once

#include "arena/results/turn_notes.h"
#include "referee/core/move_words.h"
#include "referee/core/tincta_manager.h"
#include "referee/core/verdict.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QJsonObject;
class QJsonValue;

namespace arena {

using Verdict = tincta::Verdict;

// The name of a signal as a game line carries it: "SIGSEGV".
using tincta::signalName;

struct TeamResult {
    std::string player;   // the player's name: its command text as given
    int playerIndex = 0;  // its place among the players of the run
    int score = 0;
    int outTurn = -1;  // the turn number (as in "Turn #N") in which it went out
    Verdict verdict = Verdict::None;
    std::optional<int> value;    // the colour named, for BadColour and CornerColour
    std::vector<double> moveMs;  // wall time of each of its moves, in ms
    // For a program: the CPU time of each move, of the program and all it
    // started, in ms; a move far slower in wall time than in CPU time waited
    // for a loaded machine rather than thought.
    std::vector<double> cpuMs;
    // The signal that ended the program in the turn its team went out
    // ("SIGSEGV"), when one did.
    std::string signal;
    // More of that turn, for a team that went out by its own move: the
    // status its program exited with, the bytes it wrote to standard
    // output, why it went out in words (outWords), and the last lines of
    // its standard error.
    std::optional<int> exitStatus;
    long long outputBytes = 0;
    std::string outWords;
    std::string stderrTail;
};

struct GameResult {
    // What makes the game that game, as 32 hexadecimal digits (see
    // game_identity.h); empty in lines of earlier arenas.
    std::string id;
    int index = 0;
    int map = 0;
    std::optional<std::uint32_t> seed;  // the map was drawn with this seed, or
    std::string mapFile;                // read from this file
    int turns = 0;                      // turns played until both teams were out
    TeamResult teams[2];

    // The team with the higher final score, or -1 for a draw.
    int winner() const;
};

// A game as its records keep it: the result, and every turn as the
// manager reported it.
struct GameRecord {
    GameResult result;
    std::vector<tincta::TurnReport> turns;
    // The mover's standard error in each turn, as turnError keeps it; empty
    // for a built-in player or a quiet program. One per turn.
    std::vector<std::string> errors;
    // What the mover noted in each turn (turn_notes.h): one per turn, or
    // none at all.
    std::vector<TurnNotes> notes;
};

// Whether `value` is a seed as the arena draws maps with it: a whole
// number from 0 to 4294967295.
bool isSeed(const QJsonValue &value);

// The folder name of game `index` wherever games have folders: "game-000042".
std::string gameFolderName(int index);

// The game's JSON object, as its line and its replay carry it.
QJsonObject gameObject(const GameResult &game);

// The game's JSON line (without the line end), inert on a terminal
// (terminalSafeJson), and back. A summary line
// gives nothing and leaves `error` empty; any other line that is not a game
// line gives nothing, with `error` saying why.
std::string gameLine(const GameResult &game);
std::optional<GameResult> parseGameLine(const std::string &line, std::string *error);

}  // namespace arena
