/*
 * Indexes a schedule's games by key in one sorted vector, so that a lookup is a binary search and
 * not a walk over the schedule.
 */
#include "planned_games.h"

#include <algorithm>

namespace arena {

PlannedGames::PlannedGames(const Schedule &schedule, const GameIdentities &identities)
    : played(static_cast<std::size_t>(schedule.size()), false) {
    byKey.reserve(static_cast<std::size_t>(schedule.size()));
    for (long long position = 0; position < schedule.size(); ++position) {
        const ScheduledGame game = schedule.at(position);
        byKey.emplace_back(identities.gameKey(game.map, game.seats[0], game.seats[1]), position);
    }
    // Pairs sort by key, then by position, so of games with equal keys find would return the
    // lowest position.
    std::sort(byKey.begin(), byKey.end());
}

long long PlannedGames::find(const GameKey &key) const {
    const auto found = std::lower_bound(byKey.begin(), byKey.end(), key,
                                        [](const std::pair<GameKey, long long> &entry,
                                           const GameKey &k) { return entry.first < k; });
    return found != byKey.end() && found->first == key ? found->second : -1;
}

}  // namespace arena
