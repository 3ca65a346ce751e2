#include "arena/check/check_fields.h"

#include "arena/plan/maps.h"
#include "referee/players/tincta_logic_team02.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace arena {

namespace {

using tincta::Field;
using tincta::kColumns;
using tincta::kRows;

constexpr int kLastRow = kRows - 1;
constexpr int kLastColumn = kColumns - 1;

Field filled(int colour) {
    return Field(kRows, std::vector<int>(kColumns, colour));
}

// Rows `top` to `bottom` and columns `left` to `right`, both ends included.
void paint(Field &field, int top, int left, int bottom, int right, int colour) {
    for (int row = top; row <= bottom; ++row)
        std::fill(field[row].begin() + left, field[row].begin() + right + 1, colour);
}

// Rows `top` to `bottom` in bands of three rows, of `colours` in turn.
void bands(Field &field, int top, int bottom, const std::vector<int> &colours) {
    for (int row = top, k = 0; row <= bottom; row += 3, ++k)
        paint(field, row, 0, std::min(row + 2, bottom), kLastColumn,
              colours[static_cast<std::size_t>(k) % colours.size()]);
}

// Own region `own`, a winning region `win` that touches it and the
// opponent's region `opponent`, and the opponent's prize `prize` in two
// regions that touch only the opponent's region, together larger than the
// winning one; `spare` two cells that gain the own region a little.
Field teamOne(int own, int opponent, int win, int prize, int spare) {
    Field field = filled(win);
    paint(field, 0, 0, 4, 19, own);                     // 100 cells
    paint(field, 21, 0, kLastRow, kLastColumn, prize);  // split below
    paint(field, 21, 40, 36, 40, win);                  // the winning region's corridor,
    field[35][41] = win;                                // which divides the prize in two
    paint(field, 36, 41, kLastRow, kLastColumn, opponent);
    paint(field, 5, 0, 5, 1, spare);
    return field;
}

}  // namespace

std::array<int, tincta::kColours + 1> colourGains(const Field &field) {
    std::array<int, tincta::kColours + 1> gains{};
    tincta::VisitedMask visited(kRows, std::vector<bool>(kColumns, false));
    tincta::regionSize(field, visited, 0, 0, -1);
    std::vector<std::pair<int, int>> own;
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column)
            if (visited[row][column])
                own.emplace_back(row, column);
    // Each region that touches the own one is counted once, whole, at the
    // first of its cells met; the fill marks the rest.
    constexpr int kSteps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const auto &[row, column] : own)
        for (const auto &step : kSteps) {
            const int r = row + step[0];
            const int c = column + step[1];
            if (r >= 0 && r < kRows && c >= 0 && c < kColumns && !visited[r][c])
                gains[static_cast<std::size_t>(field[r][c])] +=
                    tincta::regionSize(field, visited, r, c, -1);
        }
    return gains;
}

int greedyColour(const Field &field) {
    return tincta::TinctaLogicTeam02().chooseColour(field);
}

Field drawnField() {
    return seededMap(1).field;
}

Field teamOneField(int variant) {
    return variant == 0 ? teamOne(1, 2, 3, 4, 5) : teamOne(6, 5, 2, 1, 3);
}

Field opponentCornerField(int variant) {
    if (variant == 0) {
        // Own 1, opponent 2; rows 0 to 12 are the opponent's colour but
        // for a small ring of 3 and 4 around the own corner.
        Field field = filled(5);
        paint(field, 0, 0, 12, kLastColumn, 2);
        paint(field, 0, 0, 2, 2, 1);
        paint(field, 3, 0, 3, 1, 3);
        paint(field, 0, 3, 1, 3, 4);
        bands(field, 13, kLastRow, {5, 6, 3, 4});
        paint(field, 38, 42, kLastRow, kLastColumn, 2);
        return field;
    }
    // Own 4, opponent 6, which reaches up to the own corner's rows.
    Field field = filled(3);
    bands(field, 6, kLastRow, {3, 5, 1, 2});
    paint(field, 3, 0, 5, kLastColumn, 6);
    paint(field, 6, 40, kLastRow, kLastColumn, 6);
    paint(field, 0, 0, 2, 2, 4);
    paint(field, 0, 3, 1, 3, 1);
    field[2][3] = 2;
    return field;
}

Field ownCornerField() {
    // Own 2 in rows 0 to 2, ringed by 3 and 4; beyond the ring the largest
    // region of the field, of 2 too.
    Field field = filled(2);
    paint(field, 0, 3, 3, 3, 3);
    paint(field, 3, 0, 3, 2, 4);
    bands(field, 26, kLastRow, {5, 6, 3, 4});
    paint(field, 38, 42, kLastRow, kLastColumn, 1);
    return field;
}

Field oneLegalColourField() {
    Field field = filled(1);
    paint(field, 0, 0, 4, kLastColumn, 3);
    paint(field, 36, 0, kLastRow, kLastColumn, 5);
    return field;
}

Field coveredField(int variant) {
    if (variant == 0) {
        Field field = filled(2);
        paint(field, 0, 0, 1, 1, 1);
        return field;
    }
    Field field = filled(4);
    paint(field, 0, 0, 1, 1, 5);
    paint(field, 20, 20, 20, 22, 6);
    return field;
}

Field leftoversField() {
    // Own 1 in rows 0 to 3; below it 3 and 4, side by side, then bands.
    Field field = filled(5);
    bands(field, 13, kLastRow, {5, 6, 3, 4});
    paint(field, 0, 0, 3, kLastColumn, 1);
    paint(field, 4, 0, 12, 21, 3);
    paint(field, 4, 22, 12, kLastColumn, 4);
    paint(field, 13, 11, 15, 21, 6);
    paint(field, 38, 40, kLastRow, kLastColumn, 2);
    return field;
}

Field nextField(const Field &first, int colour) {
    Field field = first;
    if (colour != field[0][0] && colour != field[kLastRow][kLastColumn])
        tincta::recolour(field, colour, -1, 0, 0);
    tincta::rotateField(field);
    tincta::recolour(field, greedyColour(field), -1, 0, 0);
    tincta::rotateField(field);
    return field;
}

}  // namespace arena
