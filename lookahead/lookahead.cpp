#include "lookahead/lookahead.h"

#include <cstring>

namespace lookahead {

std::int32_t board[kBoardCells];
int depth;
int ownCount;
int opponentCount;
int bestDiff;
int bestMove;

namespace {

// Shared by the move fill and the counting fill; each clears it first.
std::uint8_t visited[kBoardCells];

// What each ply's move changed: the board cells it recoloured (entries
// 1..journalCount) and the one colour they all held before.
int journal[kFieldCells + 1][kDepthSlots];
int journalCount[kDepthSlots];
int savedColour[kDepthSlots];

int oldColour;   // the mover's corner colour that the running move replaces
int entryCount;  // cells recoloured so far by the running move

// Neighbours in the order down, up, right, left, as steps of the board
// index. The order only decides in which order a fill walks, never what it
// finds.
constexpr int rowStep[4] = {1, -1, 0, 0};
constexpr int columnStep[4] = {0, 0, 1, -1};
constexpr int neighbourStep[4] = {at(rowStep[0], columnStep[0]), at(rowStep[1], columnStep[1]),
                                  at(rowStep[2], columnStep[2]), at(rowStep[3], columnStep[3])};

// The cells that a fill has found but not yet walked from. A cell is marked
// visited when it is pushed, so no cell is pushed twice and the stack never
// holds more than the field.
int fillStack[kFieldCells];

// A visited grid with only the border marked, so that no fill ever steps
// onto the border and its board values are never read. The four border
// corners touch no field cell and stay unmarked.
struct VisitedGrid {
    std::uint8_t cells[kBoardCells];
};

constexpr VisitedGrid borderOnly() {
    VisitedGrid grid{};
    for (int row = 1; row <= kFieldRows; ++row) {
        grid.cells[at(row, 0)] = 1;
        grid.cells[at(row, kBoardColumns - 1)] = 1;
    }
    for (int column = 1; column <= kFieldColumns; ++column) {
        grid.cells[at(0, column)] = 1;
        grid.cells[at(kBoardRows - 1, column)] = 1;
    }
    return grid;
}

constexpr VisitedGrid kClearVisited = borderOnly();

// Clears visited and marks the border in one copy: the search does this
// before each of its nearly 10000 fills, most of which are small.
void clearVisited() {
    std::memcpy(visited, kClearVisited.cells, sizeof visited);
}

// Character 26 (Ctrl-Z) marks the end of a text file: reading past the end
// of "tincta.in", or from a Ctrl-Z on, gives it for good.
constexpr int kEndOfFile = 26;

int nextChar(std::FILE *in, bool &ended) {
    if (!ended) {
        const int c = in ? std::getc(in) : EOF;
        if (c != EOF && c != kEndOfFile)
            return c;
        ended = true;
    }
    return kEndOfFile;
}

}  // namespace

// Every character counts as its code minus 48, unchecked: a short line puts
// its CR and LF into cells (-35 and -38) and the reading runs on into the
// next line; a missing file gives -22 everywhere.
void readField(std::FILE *in) {
    bool ended = false;
    for (int row = 1; row <= kFieldRows; ++row) {
        int c = 0;
        for (int column = 1; column <= kFieldColumns; ++column) {
            c = nextChar(in, ended);
            board[at(row, column)] = c - '0';
        }
        // Skip the rest of the line through its LF, which takes a CR before it
        // along. If the 45th character was itself an LF, its line has ended.
        while (c != '\n' && c != kEndOfFile)
            c = nextChar(in, ended);
    }
}

int allowedColour(int index) {
    const int own = board[kOwnCorner];
    const int opponent = board[kOpponentCorner];
    // At most two colours are excluded, so the fourth is found by colour 6.
    for (int colour = 1;; ++colour) {
        if (colour != own && colour != opponent && --index == 0)
            return colour;
    }
}

void applyMove(int colour, int player) {
    const int corner = player == 1 ? kOwnCorner : kOpponentCorner;
    savedColour[depth] = board[corner];
    clearVisited();
    entryCount = 0;
    oldColour = board[corner];
    moveFill(corner, colour);
    journalCount[depth] = entryCount;
}

// Walks the mover's region (cells of oldColour joined to the corner) and the
// cells of the new colour that touch it, directly or through each other.
// Only the region is recoloured: the cells it absorbs have the colour
// already. A cell is recoloured only once it is visited and has passed the
// walk on, and a visited cell is never looked at again, so the recolouring
// cannot change what the walk finds.
void moveFill(int cell, int colour) {
    // Locals, not the globals, so that the compiler can keep them in
    // registers while the loop writes to the board.
    const int old = oldColour;
    const int slot = depth;
    // A negative colour comes only from a damaged file; it must not spread.
    const bool oldJoins = old >= 0;
    int entries = entryCount;
    int top = 0;
    visited[cell] = 1;
    fillStack[top++] = cell;
    while (top > 0) {
        const int here = fillStack[--top];
        const bool inRegion = board[here] == old;
        for (const int step : neighbourStep) {
            const int next = here + step;
            if (visited[next])
                continue;
            const int value = board[next];
            // An absorbed cell passes the walk on only through the new colour,
            // so old-colour cells beyond it are not part of the region.
            if (value == colour || (inRegion && oldJoins && value == old)) {
                visited[next] = 1;
                fillStack[top++] = next;
            }
        }
        if (inRegion) {
            journal[++entries][slot] = here;
            board[here] = colour;
        }
    }
    entryCount = entries;
}

void undoMove() {
    const int colour = savedColour[depth];
    for (int entry = 1; entry <= journalCount[depth]; ++entry) {
        board[journal[entry][depth]] = colour;
    }
}

void evaluate() {
    ownCount = 0;
    opponentCount = 0;
    clearVisited();
    countFill(kOwnCorner, 1);
    countFill(kOpponentCorner, 2);
}

// Counts the start cell even when it is already visited: when both corners
// share one region, the opponent's count is then 1 rather than 0.
void countFill(int cell, int player) {
    const int value = board[cell];
    int count = 0;
    int top = 0;
    visited[cell] = 1;
    fillStack[top++] = cell;
    while (top > 0) {
        const int here = fillStack[--top];
        ++count;
        for (const int step : neighbourStep) {
            const int next = here + step;
            if (!visited[next] && board[next] == value) {
                visited[next] = 1;
                fillStack[top++] = next;
            }
        }
    }
    (player == 1 ? ownCount : opponentCount) += count;
}

namespace {

// One of the six nested loops: tries the four candidate moves of `ply` on
// the board as the earlier plies left it, and below each every
// continuation. The opponent's moves are chosen to suit us best, like our
// own: the search is a plain maximum over all sequences.
void searchPly(int ply, int firstMove) {
    for (int index = 1; index <= 4; ++index) {
        depth = ply;
        // The candidates follow the corners as this sequence has left them.
        const int colour = allowedColour(index);
        if (ply == 1)
            firstMove = colour;
        applyMove(colour, ply % 2 == 1 ? 1 : 2);
        if (ply < kPlies) {
            searchPly(ply + 1, firstMove);
        } else {
            evaluate();
            // Only a strictly better sequence replaces the best, so among equal
            // ones the first examined wins, and that has the smallest first move.
            if (ownCount - opponentCount > bestDiff) {
                bestDiff = ownCount - opponentCount;
                bestMove = firstMove;
            }
        }
        depth = ply;
        undoMove();
    }
}

}  // namespace

void search(std::FILE *out) {
    // Below every difference that can occur, so the first sequence sets it.
    bestDiff = -2 * kFieldCells;
    searchPly(1, 0);
    if (out)
        std::fprintf(out, "%d\r\n", bestMove);
}

}  // namespace lookahead
