#pragma once

#include "referee/core/field.h"

#include <string>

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

}  // namespace arena
