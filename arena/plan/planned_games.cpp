/*
 * Finds the games of a schedule by key and remembers which were read already. The constructor
 * computes a key for each position and sorts the entries, and find and note search them by
 * bisection through indexOf. The entries lie in key order but played and outcomes in position
 * order, so an entry's position links them.
 */
#include "arena/plan/planned_games.h"

#include <algorithm>

namespace arena {

PlannedGames::PlannedGames(const Schedule &schedule, const GameIdentities &identities)
    : played(static_cast<std::size_t>(schedule.size()), false),
      outcomes(static_cast<std::size_t>(schedule.size()), 0) {
    byKey.reserve(static_cast<std::size_t>(schedule.size()));
    for (long long position = 0; position < schedule.size(); ++position) {
        const ScheduledGame game = schedule.at(position);
        byKey.push_back({identities.gameKey(game.map, game.seats[0], game.seats[1]),
                         static_cast<std::uint32_t>(position), 0});
    }
    std::sort(byKey.begin(), byKey.end(),
              [](const Entry &a, const Entry &b) { return a.key < b.key; });
}

std::size_t PlannedGames::indexOf(const GameKey &key) const {
    const auto found =
        std::lower_bound(byKey.begin(), byKey.end(), key,
                         [](const Entry &entry, const GameKey &k) { return entry.key < k; });
    return found != byKey.end() && found->key == key
               ? static_cast<std::size_t>(found - byKey.begin())
               : byKey.size();
}

long long PlannedGames::find(const GameKey &key) const {
    const std::size_t index = indexOf(key);
    return index < byKey.size() ? static_cast<long long>(byKey[index].position) : -1;
}

PlannedGames::Seen PlannedGames::note(const GameKey &key, std::uint64_t outcome, std::uint32_t line,
                                      std::uint32_t *firstLine) {
    // The key has to be one that the schedule holds: for another, indexOf gives byKey.size(), and
    // this would point past the end.
    Entry *entry = &byKey[indexOf(key)];
    std::uint64_t &known = outcomes[entry->position];
    if (entry->line != 0) {
        *firstLine = entry->line;
        return known == outcome ? Seen::Again : Seen::Different;
    }
    entry->line = line;
    known = outcome;
    played[entry->position] = true;
    ++playedCount;
    return Seen::First;
}

}  // namespace arena
