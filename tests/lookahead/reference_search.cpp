/*
 * Plays out every line of six moves from a grid and reports the first colour that leads to the
 * largest lead for the top-left region. referenceSearch plays each candidate as ply 0 and passes
 * the new grid to referenceBestFrom, which recurses to ply 6 and scores the field there. With four
 * candidates at each ply that makes 4 to the power of 6, or 4096, end fields. Each move returns a
 * fresh grid, so sibling branches share no state and nothing needs restoring.
 */
#include "tests/lookahead/reference_search.h"

#include <algorithm>
#include <array>

namespace lookahead_test {
namespace {

struct Position {
    int row;
    int column;
};

constexpr Position kCorners[2] = {{0, 0}, {kRows - 1, kColumns - 1}};

// All cells reachable from `start` through cells that `belongs` accepts.
template <typename Belongs>
std::vector<Position> reach(const Grid &grid, Position start, Belongs belongs) {
    std::array<std::array<bool, kColumns>, kRows> seen{};
    std::vector<Position> found{start};
    found.reserve(kRows * kColumns);
    seen[start.row][start.column] = true;
    // `found` is both the result and the queue: cells before `next` have been expanded, cells
    // after it still wait. A cell is marked in `seen` when it is pushed, not when it is visited,
    // so it enters once even if several neighbours reach it.
    for (std::size_t next = 0; next < found.size(); ++next) {
        const Position p = found[next];
        const Position around[4] = {{p.row, p.column - 1},
                                    {p.row, p.column + 1},
                                    {p.row - 1, p.column},
                                    {p.row + 1, p.column}};
        for (const Position q : around) {
            if (q.row < 0 || q.row >= kRows || q.column < 0 || q.column >= kColumns)
                continue;
            if (seen[q.row][q.column] || !belongs(grid[q.row][q.column]))
                continue;
            seen[q.row][q.column] = true;
            found.push_back(q);
        }
    }
    return found;
}

std::vector<Position> regionOf(const Grid &grid, Position start) {
    const int colour = grid[start.row][start.column];
    return reach(grid, start, [colour](int value) { return value == colour; });
}

}  // namespace

Grid referenceMove(const Grid &grid, int mover, int colour) {
    const Position corner = kCorners[mover];
    const int old = grid[corner.row][corner.column];
    Grid result = grid;
    // A negative corner counts as a single cell, so neighbours with the same negative value keep
    // it.
    if (old < 0) {
        result[corner.row][corner.column] = colour;
        return result;
    }
    for (const Position p : regionOf(grid, corner))
        result[p.row][p.column] = colour;
    return result;
}

std::pair<int, int> referenceScores(const Grid &grid) {
    const std::vector<Position> own = regionOf(grid, kCorners[0]);
    const Position far = kCorners[1];
    // If the far corner turns up in the first region, both corners have one colour and are joined,
    // and a second flood would count the same cells again.
    const bool shared = std::any_of(own.begin(), own.end(), [far](Position p) {
        return p.row == far.row && p.column == far.column;
    });
    const int opponent = shared ? 1 : static_cast<int>(regionOf(grid, far).size());
    return {static_cast<int>(own.size()), opponent};
}

std::vector<int> referenceCandidates(const Grid &grid) {
    std::vector<int> colours;
    // The corners rule out at most two of six colours, so the list always has exactly four
    // entries. The cap matters when they rule out fewer: with 3 in both corners the result is 1,
    // 2, 4, 5, and 6 is not tried.
    for (int colour = 1; colour <= 6 && colours.size() < 4; ++colour) {
        if (colour != grid[0][0] && colour != grid[kRows - 1][kColumns - 1])
            colours.push_back(colour);
    }
    return colours;
}

int referenceBestFrom(const Grid &grid, int ply) {
    if (ply == 6) {
        const auto [own, opponent] = referenceScores(grid);
        return own - opponent;
    }
    int best = -1000000;
    for (int colour : referenceCandidates(grid)) {
        // Odd plies are maximised as well, so the other player's moves are picked in favour of the
        // top-left player. This is a search over all sequences, not a minimax.
        best = std::max(best, referenceBestFrom(referenceMove(grid, ply % 2, colour), ply + 1));
    }
    return best;
}

ReferenceResult referenceSearch(const Grid &grid) {
    ReferenceResult result;
    for (int colour : referenceCandidates(grid)) {
        result.firstMoves.emplace_back(colour,
                                       referenceBestFrom(referenceMove(grid, 0, colour), 1));
    }
    // The first of the maxima, in the order the candidates were tried.
    const auto best =
        std::max_element(result.firstMoves.begin(), result.firstMoves.end(),
                         [](const auto &a, const auto &b) { return a.second < b.second; });
    result.move = best->first;
    result.diff = best->second;
    return result;
}

}  // namespace lookahead_test
