/*
 * Supplies two fixtures for the arena tests: a full map built by a formula, and the source text of
 * a scripted Python player whose one deliberate mistake falls at a chosen move.
 */
#include "tests/arena/support/review_bot.h"

namespace arena_test {

std::string stripesMap() {
    std::string map;
    for (int row = 0; row < 41; ++row) {
        for (int column = 0; column < 45; ++column) {
            const int d = row + column;
            // d runs from 0 at the top-left cell to 84 at the bottom-right one. The halves meet
            // between diagonals 42, a '1', and 43, which is 41 from the far end and so a '6'.
            map += static_cast<char>(d <= 42 ? '1' + d % 3 : '4' + (84 - d) % 3);
        }
        map += '\n';
    }
    return map;
}

// The file "moves" in the working directory carries the move number between runs, so a leftover
// one shifts the blunder.
const char *const kBlunderBot = R"(import os, sys
bad = int(sys.argv[1])
rows = open("tincta.in").read().split()
R, C = len(rows), len(rows[0])
def region(field):
    seen, stack = {(0, 0)}, [(0, 0)]
    while stack:
        r, c = stack.pop()
        for n in ((r + 1, c), (r - 1, c), (r, c + 1), (r, c - 1)):
            if 0 <= n[0] < R and 0 <= n[1] < C and n not in seen and field[n[0]][n[1]] == field[0][0]:
                seen.add(n)
                stack.append(n)
    return seen
own = region(rows)
def gain(colour):
    field = [list(row) for row in rows]
    for r, c in own:
        field[r][c] = colour
    return len(region(field)) - len(own)
legal = [c for c in "123456" if c not in (rows[0][0], rows[-1][-1])]
move = int(open("moves").read()) if os.path.exists("moves") else 0
open("moves", "w").write(str(move + 1))
if move == bad:
    choice = min(legal, key=lambda c: (gain(c), c))
else:
    choice = max(legal, key=lambda c: (gain(c), -int(c)))
print("thinking", file=sys.stderr)
print("tincta: move %d: colour %s gains %d <b>&" % (move, choice, gain(choice)), file=sys.stderr)
print("tincta: mark 2 5", file=sys.stderr)
print("tincta: mark 41 0", file=sys.stderr)
open("tincta.out", "w").write(choice)
)";

}  // namespace arena_test
