#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QJsonObject;

namespace arena {

// Why a team went out of a game. The manager tells a colour outside 1..6
// from a corner colour; the program player tells why a program gave no
// colour at all.
enum class Verdict {
    None,
    BadColour,     // a colour outside 1..6, named by the program
    CornerColour,  // the colour of either corner
    NotStarted,    // the program did not start within the start limit
    TimedOut,      // the program did not answer within the move limit
    NoAnswer,      // the program ended without a readable number
    EqualPairs,    // eight equal score pairs in a row
    FieldCovered,  // the two regions covered the field after its turn
};

// The name of a signal as a game line carries it: "SIGSEGV".
std::string signalName(int signal);

// The names that JSON lines and replays use.
const char *verdictName(Verdict verdict);
std::optional<Verdict> verdictFromName(const std::string &name);

// A verdict by which a player broke a rule or failed to play, as against
// the two ways in which every game ends. Time-outs are counted apart.
bool isFailure(Verdict verdict);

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
};

struct GameResult {
    int index = 0;
    int map = 0;
    std::optional<std::uint32_t> seed;  // the map was drawn with this seed, or
    std::string mapFile;                // read from this file
    int turns = 0;                      // turns played until both teams were out
    TeamResult teams[2];

    // The team with the higher final score, or -1 for a draw.
    int winner() const;
};

// The game's JSON object, as its line and its replay carry it.
QJsonObject gameObject(const GameResult &game);

// The game's JSON line (without the line end) and back. A summary line
// gives nothing and leaves `error` empty; any other line that is not a game
// line gives nothing, with `error` saying why.
std::string gameLine(const GameResult &game);
std::optional<GameResult> parseGameLine(const std::string &line, std::string &error);

}  // namespace arena
