/*
 * Values positions directly on the referee's field type, slowly and plainly, as a reference for
 * the deep search. referenceValue tries every legal colour on a copy of the field down to the
 * given depth, and its leaves go to referenceEvaluate, which adds the claims counted by
 * referenceClaims. Every move here outside playGame goes through playOnField, so the referee's own
 * recolour decides what it does. Side 0 sits in the first row and column, side 1 in the last, and
 * `mover ^ 1` is the opponent.
 */
#include "tests/deep/field_reference.h"

#include <algorithm>
#include <deque>
#include <ostream>

#include "deep/search.h"
#include "referee/core/null_gui.h"
#include "referee/core/tincta_manager.h"

namespace deep_test {

namespace {

int cornerRow(int side) {
    return side == 0 ? 0 : tincta::kRows - 1;
}
int cornerColumn(int side) {
    return side == 0 ? 0 : tincta::kColumns - 1;
}

// Colours come in ascending order. Of six, four remain when the corners differ and five when they
// match, so playedField's modulo never divides by zero.
std::vector<int> legal(const Field &field, int mover) {
    std::vector<int> colours;
    for (int c = 1; c <= tincta::kColours; ++c)
        if (c != cornerColour(field, mover) && c != cornerColour(field, mover ^ 1))
            colours.push_back(c);
    return colours;
}

}  // namespace

// Cells lie row by row: with 45 columns, row 2, column 3 lands at index 93.
void toCells(const Field &field, deep::Cells &cells) {
    for (int row = 0; row < deep::kRows; ++row)
        for (int column = 0; column < deep::kColumns; ++column)
            cells[row * deep::kColumns + column] = static_cast<std::uint8_t>(field[row][column]);
}

int cornerColour(const Field &field, int side) {
    return field[cornerRow(side)][cornerColumn(side)];
}

void playOnField(Field &field, int side, int colour) {
    tincta::recolour(field, colour, -1, cornerRow(side), cornerColumn(side));
}

tincta::ScorePair scoresOf(const Field &field) {
    return tincta::territories(field);
}

// Only the mask that regionSize fills is wanted, flattened to the same row-by-row index that
// referenceClaims uses.
std::vector<bool> territoryCells(const Field &field, int side) {
    tincta::VisitedMask mask(tincta::kRows, std::vector<bool>(tincta::kColumns, false));
    tincta::regionSize(field, mask, cornerRow(side), cornerColumn(side), -1);
    std::vector<bool> cells;
    for (const auto &row : mask)
        cells.insert(cells.end(), row.begin(), row.end());
    return cells;
}

int referenceEvaluate(const Field &field, int mover) {
    const auto [first, second] = scoresOf(field);
    const int own = mover == 0 ? first : second;
    const int other = mover == 0 ? second : first;
    int best = 0;
    for (int c : legal(field, mover)) {
        Field next = field;
        playOnField(next, mover, c);
        const auto after = scoresOf(next);
        best = std::max(best, (mover == 0 ? after.first : after.second) - own);
    }
    const auto [mine, theirs] = referenceClaims(field, mover);
    // The division comes first, so an odd kCellValue would lose its half for each cell gained.
    return deep::kCellValue * (own - other) + deep::kCellValue / 2 * best +
           deep::kClaimValue * (mine - theirs);
}

std::pair<int, int> referenceClaims(const Field &field, int mover) {
    // Each side's distance to every cell in regions entered: 0 on its own
    // territory, one more for every border into another region, never
    // through a territory or a damaged cell (colour 0). A cell goes to the
    // nearer side, the mover on a tie.
    constexpr int kFar = 1 << 30;
    // Both territories are needed before either search starts, since each side's paths stop at
    // both.
    const std::vector<bool> territory[2] = {territoryCells(field, 0), territoryCells(field, 1)};
    std::vector<int> distance[2];
    for (int side = 0; side < 2; ++side) {
        std::vector<int> &d = distance[side];
        d.assign(tincta::kCells, kFar);
        std::deque<int> queue;
        for (int cell = 0; cell < tincta::kCells; ++cell)
            if (territory[side][cell]) {
                d[cell] = 0;
                queue.push_back(cell);
            }
        while (!queue.empty()) {
            const int cell = queue.front();
            queue.pop_front();
            const int row = cell / tincta::kColumns;
            const int column = cell % tincta::kColumns;
            const int next[4][2] = {
                {row - 1, column}, {row + 1, column}, {row, column - 1}, {row, column + 1}};
            for (const auto &n : next) {
                if (n[0] < 0 || n[0] >= tincta::kRows || n[1] < 0 || n[1] >= tincta::kColumns)
                    continue;
                const int to = n[0] * tincta::kColumns + n[1];
                if (territory[0][to] || territory[1][to] || field[n[0]][n[1]] == 0)
                    continue;
                // Leaving the territory always costs one. A region touching it is at distance 1
                // throughout, and the next region behind that at 2.
                const bool sameRegion =
                    !territory[side][cell] && field[n[0]][n[1]] == field[row][column];
                const int step = d[cell] + (sameRegion ? 0 : 1);
                if (step < d[to]) {
                    d[to] = step;
                    // Free steps go to the front and border steps to the back, which keeps the
                    // queue in order of distance.
                    if (sameRegion)
                        queue.push_front(to);
                    else
                        queue.push_back(to);
                }
            }
        }
    }
    int claimed[2] = {0, 0};
    const int other = mover ^ 1;
    for (int cell = 0; cell < tincta::kCells; ++cell) {
        const int near = distance[mover][cell];
        const int far = distance[other][cell];
        // Skips both territories and cells that neither side can reach. A cell only one side
        // reaches goes to that side, as kFar exceeds any real distance.
        if (near == 0 || far == 0 || std::min(near, far) == kFar)
            continue;
        ++claimed[near <= far ? 0 : 1];
    }
    return {claimed[0], claimed[1]};
}

// `stall` counts the moves in a row, by either side, that gained nothing. The ending is tested
// before the depth, so a finished game gets its decided value even at depth 0.
int referenceValue(const Field &field, int mover, int depth, int stall) {
    const auto [first, second] = scoresOf(field);
    const int own = mover == 0 ? first : second;
    const int other = mover == 0 ? second : first;
    if (own > deep::kHalfField || other > deep::kHalfField || stall >= 7) {
        const int margin = own - other;
        // The margin still counts in a decided game: 40 cells against 45 after seven idle moves
        // gives -kDecided - 5 * kCellValue.
        return (margin > 0   ? deep::kDecided
                : margin < 0 ? -deep::kDecided
                             : 0) +
               deep::kCellValue * margin;
    }
    if (depth == 0)
        return referenceEvaluate(field, mover);
    int best = -deep::kInfinity;
    for (int c : legal(field, mover)) {
        Field next = field;
        playOnField(next, mover, c);
        const auto after = scoresOf(next);
        const int gained = (mover == 0 ? after.first : after.second) - own;
        // The reply is valued from the opponent's view, hence the minus sign. A move without gain
        // takes `stall` from 2 to 3, and any gain sets it back to 0.
        best = std::max(best,
                        -referenceValue(next, mover ^ 1, depth - 1, gained == 0 ? stall + 1 : 0));
    }
    return best;
}

// Side 0 moves first on a copy of the caller's field, and the same generator state replays the
// same moves.
Field playedField(Field field, int turns, std::mt19937 &random) {
    for (int turn = 0; turn < turns; ++turn) {
        const int side = turn % 2;
        const std::vector<int> colours = legal(field, side);
        playOnField(field, side, colours[random() % colours.size()]);
    }
    return field;
}

int playGame(const Field &field, tincta::ITinctaLogic &first, tincta::ITinctaLogic &second,
             int &turn) {
    // A stream without a buffer drops whatever the manager prints.
    std::ostream discard(nullptr);
    tincta::TinctaManager manager(discard, discard);
    tincta::NullGui gui;
    manager.setLogic(0, &first);
    manager.setLogic(1, &second);
    manager.setGui(&gui);
    manager.loadField(field);
    // `turn` is the caller's variable, so players can read the current turn while choosing;
    // afterwards it holds the number of turns played.
    for (turn = 0; !manager.finished; ++turn)
        manager.playTurn(turn);
    const tincta::ScorePair scores = manager.lastTurn().scores;
    return scores.first - scores.second;
}

}  // namespace deep_test
