// A starter player: every turn it takes the colour that adds the most cells
// to its region at once.
//
// How a player program plays (see "Writing a player program" in the README):
// - It is started afresh for every turn of its team, in a directory that
//   holds tincta.in: 41 lines of 45 colour digits (1 to 6). Its own region is
//   always the one at the top-left cell, the opponent's the one at the
//   bottom-right. Nothing tells it its team, the turn or the last move.
// - It writes one colour, a number and a line end, to tincta.out and ends,
//   within 3 s of its start.
// - The colour must lie in 1..6 and differ from both corner colours, or the
//   team is out of the game.
//
// Built to build/bin/starter_cpp; from the top of the checkout:
//     scripts/run --first build/bin/starter_cpp
//     build/bin/arena build/bin/starter_cpp stupid
#include <array>
#include <fstream>
#include <utility>
#include <vector>

namespace {

constexpr int kRows = 41;
constexpr int kColumns = 45;
constexpr int kColours = 6;

// 0 where the file gave no colour: no region ever joins such a cell, so a
// short or missing file still leads to a legal answer.
using Grid = std::array<std::array<int, kColumns>, kRows>;
using Marks = std::array<std::array<bool, kColumns>, kRows>;
using Cell = std::pair<int, int>;

constexpr Cell kSteps[4] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};

bool inside(int row, int column) {
    return row >= 0 && row < kRows && column >= 0 && column < kColumns;
}

// A line ends at LF; a CR is skipped, so CR LF line ends read the same.
Grid readField(const char *path) {
    Grid field{};
    std::ifstream file(path, std::ios::binary);
    int row = 0, column = 0;
    for (char ch; row < kRows && file.get(ch);) {
        if (ch == '\n') {
            ++row;
            column = 0;
        } else if (ch != '\r') {
            if (column < kColumns && ch >= '1' && ch <= '6')
                field[row][column] = ch - '0';
            ++column;
        }
    }
    return field;
}

// Marks the one-colour region of `start` in `seen` and returns its cells
// that were not marked before. Regions join only through the four side
// neighbours, never diagonally.
std::vector<Cell> flood(const Grid &field, Marks &seen, Cell start) {
    std::vector<Cell> cells;
    const int colour = field[start.first][start.second];
    if (colour == 0 || seen[start.first][start.second])
        return cells;
    seen[start.first][start.second] = true;
    std::vector<Cell> stack{start};
    while (!stack.empty()) {
        const auto [row, column] = stack.back();
        stack.pop_back();
        cells.push_back({row, column});
        for (const auto &[dr, dc] : kSteps) {
            const int r = row + dr, c = column + dc;
            if (inside(r, c) && !seen[r][c] && field[r][c] == colour) {
                seen[r][c] = true;
                stack.push_back({r, c});
            }
        }
    }
    return cells;
}

int choose(const Grid &field) {
    Marks seen{};
    const std::vector<Cell> own = flood(field, seen, {0, 0});
    // Taking colour k absorbs every region of colour k that touches the own
    // region; each such region is counted once, at the first cell met.
    std::array<int, kColours + 1> gain{};
    for (const auto &[row, column] : own)
        for (const auto &[dr, dc] : kSteps) {
            const int r = row + dr, c = column + dc;
            if (inside(r, c))
                gain[field[r][c]] += static_cast<int>(flood(field, seen, {r, c}).size());
        }

    // Both corner colours are forbidden, the opponent's too however much it
    // would gain. At most two of the six are, so a legal colour always
    // remains; the lowest one is the fallback when nothing gains anything.
    // Only a strictly greater gain replaces the choice: ties keep the lower
    // colour.
    int best = 0;
    for (int colour = 1; colour <= kColours; ++colour) {
        if (colour == field[0][0] || colour == field[kRows - 1][kColumns - 1])
            continue;
        if (best == 0 || gain[colour] > gain[best])
            best = colour;
    }
    return best;
}

}  // namespace

int main() {
    const int colour = choose(readField("tincta.in"));
    std::ofstream out("tincta.out");
    out << colour << '\n';
    out.close();
    return out ? 0 : 1;
}
