#pragma once

#include "arena/plan/game_identities.h"
#include "arena/plan/schedule.h"

#include <cstdint>
#include <vector>

namespace arena {

// The games of a schedule by their keys, so that the games of a results
// file are found among them, and the line and outcome that each was read
// with, so that a second line of one game is told from a copy: 32 bytes
// and a bit per game.
class PlannedGames {
public:
    PlannedGames(const Schedule &schedule, const GameIdentities &identities);

    // The schedule's position of the game with `key`, or -1 when the
    // schedule does not hold it.
    long long find(const GameKey &key) const;

    enum class Seen {
        First,      // the first line of the game: it is marked as played
        Again,      // a copy of a line read before
        Different,  // a line of another outcome than the one read before
    };
    // Notes that the game with `key`, which the schedule holds, was read at
    // `line` with `outcome` (outcomeDigest). Again and Different give the
    // line it was read at first in `firstLine`.
    Seen note(const GameKey &key, std::uint64_t outcome, std::uint32_t line,
              std::uint32_t *firstLine);

    // Which positions were played already.
    std::vector<bool> played;
    long long playedCount = 0;

private:
    struct Entry {
        GameKey key;
        std::uint32_t position = 0;
        std::uint32_t line = 0;  // where the game was read first; 0 for not yet
    };
    // The place of `key` in byKey, or byKey.size().
    std::size_t indexOf(const GameKey &key) const;

    std::vector<Entry> byKey;             // sorted by key
    std::vector<std::uint64_t> outcomes;  // by position, of the games read
};

}  // namespace arena
