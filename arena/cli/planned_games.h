#pragma once

#include "game_identity.h"
#include "schedule.h"

#include <utility>
#include <vector>

namespace arena {

// The games of a schedule by their keys, so that the games of a results
// file are found among them: 24 bytes and a bit per game.
class PlannedGames {
public:
    PlannedGames(const Schedule &schedule, const GameIdentities &identities);

    // The schedule's position of the game with `key`, or -1 when the
    // schedule does not hold it.
    long long find(const GameKey &key) const;

    // Which positions were played already.
    std::vector<bool> played;
    long long playedCount = 0;

private:
    std::vector<std::pair<GameKey, long long>> byKey;  // sorted by key
};

}  // namespace arena
