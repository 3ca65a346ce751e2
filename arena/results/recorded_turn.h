#pragma once

#include "referee/core/field.h"

#include <QJsonObject>

#include <optional>
#include <string>
#include <vector>

namespace arena {

// Who sat in a seat of a game, as its replay keeps it for re-runs: the
// player's name, the command text as the arena ran it (its words that
// name files made absolute; "stupid" for the built-in player) and, in the
// sandbox, the paths that its sandbox showed.
struct RecordedSeat {
    std::string player;
    std::string command;
    std::vector<std::string> shown;
};

// The keys that a replay carries so that any of its turns can be played
// again: "seats", team 0's first, and "settings", the settings that changed
// play as the run's plan records them (plan.h's "play" object: the limits,
// the sandbox and its limits, a seat's space and the environment's names).
// Both sort after "result", where a reader of the replay's head stops.
QJsonObject rerunKeys(const RecordedSeat seats[2], const QJsonObject &play);

// One turn of a recorded game, as its mover met it.
struct RecordedTurn {
    int turn = 0;
    int team = 0;
    tincta::Field view;  // the field it was given, its own corner at the top-left
    int colour = -1;     // the colour it named; -1 for none
    // The verdict of the move when its team went out by it ("corner-colour"),
    // and why in words; empty when the move was judged legal.
    std::string verdict;
    std::string words;
    std::optional<double> ms;  // its wall time
    std::string player;        // the mover's name
    // Who sat in its seat and how its run played, where the record holds
    // them (a record of an earlier arena holds neither).
    std::optional<RecordedSeat> seat;
    std::optional<QJsonObject> settings;
};

// Turn `turn` of the replay: its field is the replay's, played through
// every colour named before it. Nothing, with `error` saying why in one
// line, when the replay holds no such turn, or when the mover's team was
// out by then and passed.
std::optional<RecordedTurn> recordedTurn(const QJsonObject &replay, int turn, std::string *error);

}  // namespace arena
