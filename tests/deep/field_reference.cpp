#include "field_reference.h"

#include <algorithm>

#include "search.h"

namespace deep_test {

namespace {

int cornerRow(int side) {
    return side == 0 ? 0 : tincta::kRows - 1;
}
int cornerColumn(int side) {
    return side == 0 ? 0 : tincta::kColumns - 1;
}

std::vector<int> legal(const Field &field, int mover) {
    std::vector<int> colours;
    for (int c = 1; c <= tincta::kColours; ++c)
        if (c != cornerColour(field, mover) && c != cornerColour(field, mover ^ 1))
            colours.push_back(c);
    return colours;
}

}  // namespace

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
    // What a side touches and could take: the regions next to its territory
    // that neither side owns, except damaged cells (colour 0), which nobody
    // can take.
    int reach[2] = {0, 0};
    for (int side = 0; side < 2; ++side) {
        tincta::VisitedMask mask(tincta::kRows, std::vector<bool>(tincta::kColumns, false));
        tincta::regionSize(field, mask, 0, 0, -1);
        tincta::regionSize(field, mask, tincta::kRows - 1, tincta::kColumns - 1, -1);
        const std::vector<bool> owned = territoryCells(field, side);
        for (int row = 0; row < tincta::kRows; ++row)
            for (int column = 0; column < tincta::kColumns; ++column) {
                if (!owned[row * tincta::kColumns + column])
                    continue;
                const int next[4][2] = {
                    {row - 1, column}, {row + 1, column}, {row, column - 1}, {row, column + 1}};
                for (const auto &n : next)
                    if (n[0] >= 0 && n[0] < tincta::kRows && n[1] >= 0 && n[1] < tincta::kColumns &&
                        field[n[0]][n[1]] != 0)
                        reach[side] += tincta::regionSize(field, mask, n[0], n[1], -1);
            }
    }
    return deep::kCellValue * (own - other) + deep::kCellValue / 2 * best +
           deep::kReachValue * (reach[mover] - reach[mover ^ 1]);
}

int referenceValue(const Field &field, int mover, int depth, int stall) {
    const auto [first, second] = scoresOf(field);
    const int own = mover == 0 ? first : second;
    const int other = mover == 0 ? second : first;
    if (own > deep::kHalfField || other > deep::kHalfField || stall >= 7) {
        const int margin = own - other;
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
        best = std::max(best,
                        -referenceValue(next, mover ^ 1, depth - 1, gained == 0 ? stall + 1 : 0));
    }
    return best;
}

Field playedField(Field field, int turns, std::mt19937 &random) {
    for (int turn = 0; turn < turns; ++turn) {
        const int side = turn % 2;
        const std::vector<int> colours = legal(field, side);
        playOnField(field, side, colours[random() % colours.size()]);
    }
    return field;
}

}  // namespace deep_test
