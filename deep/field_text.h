// Reading "tincta.in" and writing "tincta.out".
//
// The field file is 41 lines of 45 colour digits, with LF or CR LF line
// ends. A damaged file (missing, short, with stray bytes) still yields a
// field: every cell that the file does not carry as a digit 1..6 at its place
// becomes 0, an inert cell that no move can take, so the search still runs
// and still answers with a colour that the corners it can see allow.
#pragma once

#include <cstddef>

#include "deep/region_graph.h"

namespace deep {

// Fills `cells` from the bytes of a field file; returns the number of cells
// that were not sound (0 for a sound file).
int parseField(const char *text, std::size_t length, Cells &cells);

// Reads the field file at `path`; a file that does not open, or that is not
// a regular file (a FIFO is never waited on), gives a field of inert cells.
// Returns the number of cells that were not sound.
int readField(const char *path, Cells &cells);

// True when the field file at `path` gives just `cells`, and `cells` holds
// at least one sound cell (a missing file gives a field of inert cells).
bool fieldFileHolds(const char *path, const Cells &cells);

// Writes `cells` to `path` as a field file, an inert cell as the digit 0, so
// that readField() gives back the same cells. Whatever `path` named before
// is replaced, never written through: a link or a file that lies there is
// removed first, and the new file must be made afresh. False if that failed.
bool writeField(const char *path, const Cells &cells);

// Writes the colour and CR LF to `path`; false if that failed.
bool writeAnswer(const char *path, int colour);

}  // namespace deep
