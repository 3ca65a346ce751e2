// The search behind the sample player: read the field, try every sequence
// of six moves (its own and the opponent's in turn, four colours each) on one
// board that is changed and changed back, and write the first move of the
// sequence that leaves it furthest ahead.
//
// All state lives in fixed-size tables of static storage; nothing is
// allocated, checked or reported. The program always plays from the top-left
// corner; the referee turns the field for the second team, so it never needs
// to know which team it is.
#pragma once

#include <cstdint>
#include <cstdio>

namespace lookahead {

// The field is 41 rows by 45 columns. The board adds a border of one cell on
// every side, so that every field cell has four neighbours in the table;
// field row i, column j (from 0) is board row i + 1, column j + 1.
constexpr int kFieldRows = 41;
constexpr int kFieldColumns = 45;
constexpr int kFieldCells = kFieldRows * kFieldColumns;  // 1845
constexpr int kBoardRows = kFieldRows + 2;               // 43
constexpr int kBoardColumns = kFieldColumns + 2;         // 47
constexpr int kBoardCells = kBoardRows * kBoardColumns;  // 2021

constexpr int kPlies = 6;
constexpr int kDepthSlots = 9;  // per-ply tables use slots 1..6

// The board is stored row by row: cell (row, column) is board[at(row, column)],
// so a fill reaches a neighbour by adding one fixed offset to the index.
constexpr int at(int row, int column) {
    return row * kBoardColumns + column;
}

// Player 1 is this program, at the top-left cell; player 2 the opponent, at
// the bottom-right one.
constexpr int kOwnCorner = at(1, 1);
constexpr int kOpponentCorner = at(kFieldRows, kFieldColumns);

// Each cell is a character of "tincta.in" minus 48: a colour 1..6 for a
// sound file, anything from -48 to 207 otherwise. Moves write colours 1..6.
extern std::int32_t board[kBoardCells];

extern int depth;  // the ply (1..6) whose move is being made or undone
extern int ownCount;
extern int opponentCount;
extern int bestDiff;
extern int bestMove;

// Fills board rows 1..41, columns 1..45 from "tincta.in"; `in` may be null
// for a file that did not open.
void readField(std::FILE *in);

// The index-th (1..4) colour of 1..6 that neither corner holds right now.
int allowedColour(int index);

// Makes player 1's or player 2's move with `colour` at the current depth,
// journalling every recoloured cell so that undoMove can take it back.
void applyMove(int colour, int player);
void moveFill(int cell, int colour);
void undoMove();

// Sets ownCount and opponentCount to the sizes of the two corner regions.
void evaluate();
void countFill(int cell, int player);

// Tries all 4096 sequences and writes bestMove and CR LF to `out` (which may
// be null for a file that could not be created).
void search(std::FILE *out);

}  // namespace lookahead
