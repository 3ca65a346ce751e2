#pragma once

#include "arena/results/game_identity.h"

#include <QJsonObject>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace arena {

struct RunPlan;

// What makes the games of one plan those games, never their numbers in a
// schedule: where each map comes from (the seed that drew it, or a map
// file's path, a digest of its bytes and which of its uses in a pair it
// is), the player in each seat (its name and command text) and the
// settings that change play (the limits, the sandbox and its limits). A
// run and a later merge of its results compute the same identities from
// the same plan, the one the summary records.
class GameIdentities {
public:
    GameIdentities() = default;  // of no plan: no games
    explicit GameIdentities(const RunPlan &plan);

    // The "id" of the game on map `map` of each pair with player `first`
    // (an index into the plan's players) in seat 0 and `second` in seat 1:
    // 32 hexadecimal digits of a key.
    std::string gameId(int map, int first, int second) const;
    GameKey gameKey(int map, int first, int second) const;
    // What the line of that game shows of it.
    GameFace face(int map, int first, int second) const;

    int players() const { return static_cast<int>(seats.size()); }

private:
    std::vector<std::string> seats;  // each player as canonical JSON text
    std::vector<std::string> names;  // ... and its name alone
    std::optional<std::uint32_t> seed;
    std::vector<QJsonObject> files;  // {"map_file", "sha256"} of each map file in turn
    std::vector<int> fileUses;       // how often each file's text occurs in `files`
    std::vector<int> usesBefore;     // ... and before its own place
    QJsonObject play;                // the settings that change play
};

}  // namespace arena
