/* A starter player: every turn it takes the colour that adds the most cells
 * to its region at once.
 *
 * How a player program plays (see "Writing a player program" in the README):
 * - It is started afresh for every turn of its team, in a directory that
 *   holds tincta.in: 41 lines of 45 colour digits (1 to 6). Its own region is
 *   always the one at the top-left cell, the opponent's the one at the
 *   bottom-right. Nothing tells it its team, the turn or the last move.
 * - It writes one colour, a number and a line end, to tincta.out and ends,
 *   within 3 s of its start.
 * - The colour must lie in 1..6 and differ from both corner colours, or the
 *   team is out of the game.
 *
 * Built to build/bin/starter_c; from the top of the checkout:
 *     scripts/run --first build/bin/starter_c
 *     build/bin/arena build/bin/starter_c stupid
 */
#include <stdio.h>
#include <string.h>

#define ROWS 41
#define COLUMNS 45
#define COLOURS 6

/* 0 where the file gave no colour: no region ever joins such a cell, so a
 * short or missing file still leads to a legal answer. */
static int field[ROWS][COLUMNS];
static unsigned char seen[ROWS][COLUMNS];
static unsigned char own[ROWS][COLUMNS];

static const int rowStep[4] = {-1, 1, 0, 0};
static const int columnStep[4] = {0, 0, -1, 1};

static int inside(int row, int column) {
    return row >= 0 && row < ROWS && column >= 0 && column < COLUMNS;
}

/* A line ends at LF; a CR is skipped, so CR LF line ends read the same. */
static void readField(const char *path) {
    FILE *file = fopen(path, "r");
    int row = 0, column = 0, ch;
    if (!file)
        return;
    while (row < ROWS && (ch = getc(file)) != EOF) {
        if (ch == '\n') {
            ++row;
            column = 0;
        } else if (ch != '\r') {
            if (column < COLUMNS && ch >= '1' && ch <= '6')
                field[row][column] = ch - '0';
            ++column;
        }
    }
    fclose(file);
}

/* Marks the one-colour region of (row, column) in `seen` and returns how
 * many of its cells were not marked before. Regions join only through the
 * four side neighbours, never diagonally. */
static int flood(int row, int column) {
    static int stack[ROWS * COLUMNS];
    const int colour = field[row][column];
    int top = 0, size = 0;
    if (colour == 0 || seen[row][column])
        return 0;
    seen[row][column] = 1;
    stack[top++] = row * COLUMNS + column;
    while (top > 0) {
        const int cell = stack[--top];
        const int r = cell / COLUMNS, c = cell % COLUMNS;
        ++size;
        for (int k = 0; k < 4; ++k) {
            const int nr = r + rowStep[k], nc = c + columnStep[k];
            if (inside(nr, nc) && !seen[nr][nc] && field[nr][nc] == colour) {
                seen[nr][nc] = 1;
                stack[top++] = nr * COLUMNS + nc;
            }
        }
    }
    return size;
}

static int choose(void) {
    int gain[COLOURS + 1] = {0};
    int best = 0;

    flood(0, 0);
    memcpy(own, seen, sizeof own);
    /* Taking colour k absorbs every region of colour k that touches the own
     * region; each such region is counted once, at the first cell met. */
    for (int r = 0; r < ROWS; ++r)
        for (int c = 0; c < COLUMNS; ++c) {
            if (!own[r][c])
                continue;
            for (int k = 0; k < 4; ++k) {
                const int nr = r + rowStep[k], nc = c + columnStep[k];
                if (inside(nr, nc))
                    gain[field[nr][nc]] += flood(nr, nc);
            }
        }

    /* Both corner colours are forbidden, the opponent's too however much it
     * would gain. At most two of the six are, so a legal colour always
     * remains; the lowest one is the fallback when nothing gains anything.
     * Only a strictly greater gain replaces the choice: ties keep the lower
     * colour. */
    for (int colour = 1; colour <= COLOURS; ++colour) {
        if (colour == field[0][0] || colour == field[ROWS - 1][COLUMNS - 1])
            continue;
        if (best == 0 || gain[colour] > gain[best])
            best = colour;
    }
    return best;
}

int main(void) {
    readField("tincta.in");
    const int colour = choose();
    FILE *out = fopen("tincta.out", "w");
    if (!out)
        return 1;
    fprintf(out, "%d\n", colour);
    return fclose(out) == 0 ? 0 : 1;
}
