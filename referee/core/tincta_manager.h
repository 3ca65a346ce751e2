#pragma once

#include "referee/core/field.h"
#include "referee/core/map_file.h"
#include "referee/core/move_record.h"
#include "referee/core/verdict.h"

#include <deque>
#include <iosfwd>
#include <string>

namespace tincta {

class ITinctaGui;
class ITinctaLogic;

// What the latest turn did, for tools that report on games.
struct TurnReport {
    int turn = -1;        // the number given to playTurn
    int team = 0;         // the team whose turn it was
    bool played = false;  // false when the team was out and passed
    MoveRecord move;      // the player's move, when played
    ScorePair scores;
    // Who went out in this turn, and why; None for a team still in or out
    // already before it.
    Verdict out[2] = {Verdict::None, Verdict::None};
};

// Referees one game: owns the field, asks the two players in strict turn,
// judges their colours, keeps the recent score pairs and decides the end.
// Players and display are held by plain pointer and never released here.
class TinctaManager {
public:
    // Traces go to `out` (turn lines) and `err` (verdicts, map echo).
    TinctaManager();
    TinctaManager(std::ostream &out, std::ostream &err);
    TinctaManager(const TinctaManager &) = delete;
    TinctaManager &operator=(const TinctaManager &) = delete;

    void setLogic(int team, ITinctaLogic *logic);
    void setGui(ITinctaGui *gui);

    // Fills the field with fresh random colours, then overwrites it with the
    // colour digits of the file at `path` when that file opens.
    void loadMap(const std::string &path);

    // Replaces the field by `source`, for callers that set up fields of
    // their own (every cell 1..6, kRows x kColumns).
    void loadField(const Field &source);

    void playTurn(int turn);

    const TurnReport &lastTurn() const { return report; }

    // The team whose turn was played last; each turn first advances it. It
    // starts at 1, so that the first turn is team 0's.
    int current = 1;
    Field field;
    std::deque<ScorePair> history;
    ITinctaGui *gui = nullptr;
    ITinctaLogic *teams[2] = {nullptr, nullptr};
    bool finished = false;

private:
    void judge(ITinctaLogic &player);

    std::ostream &out;
    std::ostream &err;
    TurnReport report;
};

}  // namespace tincta
