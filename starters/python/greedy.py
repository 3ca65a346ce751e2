#!/usr/bin/env python3
"""A starter player: every turn it takes the colour that adds the most cells
to its region at once.

How a player program plays (see "Writing a player program" in the README):
- It is started afresh for every turn of its team, in a directory that holds
  tincta.in: 41 lines of 45 colour digits (1 to 6). Its own region is always
  the one at the top-left cell, the opponent's the one at the bottom-right.
  Nothing tells it its team, the turn or the last move.
- It writes one colour, a number and a line end, to tincta.out and ends,
  within 3 s of its start (the interpreter's start-up counts).
- The colour must lie in 1..6 and differ from both corner colours, or the
  team is out of the game.

Only the standard library is used. From the top of the checkout:
    scripts/run --first "python3 starters/python/greedy.py"
    build/bin/arena "python3 starters/python/greedy.py" stupid
"""

ROWS, COLUMNS = 41, 45
COLOURS = range(1, 7)


def read_field(path="tincta.in"):
    """The field as rows of colour numbers; 0 where the file gave no colour.

    A line ends at LF; a CR is skipped, so CR LF line ends read the same.
    Whatever the file lacks stays 0, which no region ever joins, so a short
    or missing file still leads to a legal answer below.
    """
    field = [[0] * COLUMNS for _ in range(ROWS)]
    try:
        with open(path, "rb") as file:
            data = file.read()
    except OSError:
        return field
    lines = data.replace(b"\r", b"").split(b"\n")
    for row, line in enumerate(lines[:ROWS]):
        for column, byte in enumerate(line[:COLUMNS]):
            if ord("1") <= byte <= ord("6"):
                field[row][column] = byte - ord("0")
    return field


def flood(field, seen, row, column):
    """Marks the one-colour region of (row, column) in `seen` and returns
    its cells that were not marked before. Regions join only through the
    four side neighbours, never diagonally."""
    colour = field[row][column]
    if colour == 0 or (row, column) in seen:
        return []
    seen.add((row, column))
    stack, cells = [(row, column)], []
    while stack:
        r, c = stack.pop()
        cells.append((r, c))
        for nr, nc in ((r - 1, c), (r + 1, c), (r, c - 1), (r, c + 1)):
            if (0 <= nr < ROWS and 0 <= nc < COLUMNS and (nr, nc) not in seen
                    and field[nr][nc] == colour):
                seen.add((nr, nc))
                stack.append((nr, nc))
    return cells


def choose(field):
    seen = set()
    own = flood(field, seen, 0, 0)
    # Taking colour k absorbs every region of colour k that touches the own
    # region; each such region is counted once, at the first cell met.
    gain = {colour: 0 for colour in COLOURS}
    for r, c in own:
        for nr, nc in ((r - 1, c), (r + 1, c), (r, c - 1), (r, c + 1)):
            if 0 <= nr < ROWS and 0 <= nc < COLUMNS and field[nr][nc] in gain:
                gain[field[nr][nc]] += len(flood(field, seen, nr, nc))
    # Both corner colours are forbidden, the opponent's too however much it
    # would gain. At most two of the six are, so a legal colour always
    # remains; the lowest one is the fallback when nothing gains anything.
    legal = [k for k in COLOURS if k not in (field[0][0], field[ROWS - 1][COLUMNS - 1])]
    best = legal[0]
    for colour in legal:
        if gain[colour] > gain[best]:  # strictly: ties keep the lower colour
            best = colour
    return best


def main():
    colour = choose(read_field())
    with open("tincta.out", "w") as file:
        file.write(f"{colour}\n")


if __name__ == "__main__":
    main()
