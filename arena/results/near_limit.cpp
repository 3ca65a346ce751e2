/*
 * Picks the players whose slowest move used more than half of the move limit and words one line
 * about each.
 */
#include "arena/results/near_limit.h"

#include "arena/results/standings.h"

#include <cstdio>

namespace arena {

// A limit of 0 or less yields nobody. The half is exclusive and keeps its fraction: of 2001 ms,
// 1000.5 ms does not count, 1000.501 ms does.
std::vector<NearLimit> nearLimit(const std::vector<PlayerStanding> &rows, int moveLimitMs) {
    std::vector<NearLimit> near;
    if (moveLimitMs <= 0)
        return near;
    for (const PlayerStanding &row : rows)
        if (row.worstMoveMs > moveLimitMs / 2.0)
            near.push_back({row.player, row.medianMoveMs, row.worstMoveMs});
    return near;
}

std::string nearLimitLines(const std::vector<NearLimit> &players, int moveLimitMs) {
    std::string lines;
    for (const NearLimit &player : players) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "'s worst move took %.3f ms of the %d ms move limit (median %.3f ms)\n",
                      player.worstMs, moveLimitMs, player.medianMs);
        // The name is joined outside the fixed buffer, so a long one is not cut.
        lines += "near the limit: " + player.player + text;
    }
    return lines;
}

}  // namespace arena
