#pragma once

#include <QJsonObject>

namespace arena {

class Standings;

// The standings as the final JSON object of a run: the games played and
// `planned`, whether the run was `interrupted`, its `settings` as given, a
// row per player and per pair of players that met, and with the move limit
// known (`moveLimitMs` above 0) the players near it.
QJsonObject summaryObject(const Standings &standings, int planned, bool interrupted,
                          const QJsonObject &settings, int moveLimitMs);

}  // namespace arena
