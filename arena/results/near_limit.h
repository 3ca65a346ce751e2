#pragma once

#include <string>
#include <vector>

namespace arena {

struct PlayerStanding;

// A player whose worst move took more than half the move limit: one bad
// turn from timing out, often from a start-up that it pays every move
// (an interpreter, a version manager's shim) rather than from thinking.
struct NearLimit {
    std::string player;
    double medianMs = 0.0;
    double worstMs = 0.0;
};

std::vector<NearLimit> nearLimit(const std::vector<PlayerStanding> &rows, int moveLimitMs);

// The table's lines for them: "near the limit: NAME's worst move took
// 2004.000 ms of the 3000 ms move limit (median 853.000 ms)".
std::string nearLimitLines(const std::vector<NearLimit> &players, int moveLimitMs);

}  // namespace arena
