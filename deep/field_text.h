// Reading "tincta.in" and writing "tincta.out".
//
// The field file is 41 lines of 45 colour digits, with LF or CR LF line
// ends. A damaged file (missing, short, with stray bytes) still yields a
// field: every cell that the file does not carry as a digit 1..6 at its place
// becomes 0, an inert cell that no move can take, so the search still runs
// and still answers with a colour that the corners it can see allow.
#pragma once

#include <cstddef>

#include "region_graph.h"

namespace deep {

// Fills `cells` from the bytes of a field file; returns the number of cells
// that were not sound (0 for a sound file).
int parseField(const char *text, std::size_t length, Cells &cells);

// Reads the field file at `path`; a file that does not open gives a field of
// inert cells. Returns the number of cells that were not sound.
int readField(const char *path, Cells &cells);

// Writes the colour and CR LF to `path`; false if that failed.
bool writeAnswer(const char *path, int colour);

}  // namespace deep
