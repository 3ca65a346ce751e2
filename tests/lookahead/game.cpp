/*
 * Drives the lookahead player and plays it against a greedy one, collecting the fields it faces.
 * Grids reach the player through the global lookahead::board and its answer comes back in
 * lookahead::bestMove, so each search needs its grid loaded first and calls must not overlap. Both
 * sides move from the top-left corner, the field being turned for the second.
 */
#include "tests/lookahead/game.h"

#include <algorithm>
#include <utility>

#include "lookahead/lookahead.h"
#include "tests/lookahead/reference_search.h"

namespace lookahead_test {

void loadBoard(const Grid &grid) {
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            lookahead::board[lookahead::at(row + 1, column + 1)] = grid[row][column];
        }
    }
}

int lookaheadAnswer(const Grid &grid) {
    loadBoard(grid);
    lookahead::search(nullptr);
    return lookahead::bestMove;
}

int greedyAnswer(const Grid &grid) {
    int best = 0;
    // Starting below zero lets the first allowed colour win even with a score of 0.
    int bestGain = -1;
    for (int colour = 1; colour <= 6; ++colour) {
        if (colour == grid[0][0] || colour == grid[kRows - 1][kColumns - 1])
            continue;
        const int gain = referenceScores(referenceMove(grid, 0, colour)).first;
        // The strict comparison keeps the smaller colour on a tie.
        if (gain > bestGain) {
            best = colour;
            bestGain = gain;
        }
    }
    return best;
}

std::vector<Grid> lookaheadTurns(unsigned seed) {
    Grid field = randomField(seed, 6);
    std::vector<Grid> turns;
    std::vector<std::pair<int, int>> scores;
    for (int turn = 0; turn < 1000; ++turn) {
        // Each team sees the field from its own corner.
        const bool first = turn % 2 == 0;
        const Grid seen = first ? field : turned(field);
        if (first)
            turns.push_back(seen);
        const int colour = first ? lookaheadAnswer(seen) : greedyAnswer(seen);
        const Grid after = referenceMove(seen, 0, colour);
        // Turning back keeps the field, and so the scores, in the first player's orientation.
        field = first ? after : turned(after);

        const auto [top, bottom] = referenceScores(field);
        scores.emplace_back(top, bottom);
        const std::size_t n = scores.size();
        const bool covered = top + bottom >= kRows * kColumns;
        // Compares seven scores with their successors, so eight equal entries count as stuck;
        // checking n first keeps the iterators in range.
        const bool stuck =
            n >= 8 && std::equal(scores.end() - 8, scores.end() - 1, scores.end() - 7);
        if (covered || stuck)
            break;
    }
    return turns;
}

}  // namespace lookahead_test
