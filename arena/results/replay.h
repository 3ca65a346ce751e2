#pragma once

#include "referee/core/field.h"

#include <optional>
#include <string>

class QJsonArray;
class QJsonObject;

namespace arena {

struct GameRecord;

// A game's replay: its starting field and every turn, in the JSON format
// that arena/README.md describes.
QJsonObject replayObject(const tincta::Field &start, const GameRecord &game);

// A replay as its file holds it: indented, its keys in order, so that its
// field and its result's number and id come before its turns.
std::string replayText(const QJsonObject &replay);

// replayText(replayObject(start, game)).
std::string replayJson(const tincta::Field &start, const GameRecord &game);

// `field` as a replay holds it: 41 rows of 45 digits, row 0 first.
QJsonArray replayRows(const tincta::Field &field);

// The field of a replay, or nothing where it is not 41 rows of 45 colours.
std::optional<tincta::Field> replayField(const QJsonObject &replay);

// One of a replay's turns as the rules take it on the field that the turns
// before it left: the team that moved, and the colour its region took, 0
// where the turn changed nothing (a pass, or a colour outside 1..6 or of
// either corner).
struct ReplayMove {
    int team = 0;
    int colour = 0;
};
// Nothing where `turn` is not one of a replay: its team neither 0 nor 1,
// or `played` neither true nor false.
std::optional<ReplayMove> replayMove(const QJsonObject &turn, const tincta::Field &field);
// `field` as `move` leaves it.
void playReplayMove(const ReplayMove &move, tincta::Field &field);

}  // namespace arena
