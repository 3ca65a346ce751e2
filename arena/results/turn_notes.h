#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace arena {

// What a program tells the page of its turn, through its standard error:
// a line that begins with "tincta: " is a note, and "tincta: mark ROW COL"
// marks cell (ROW, COL) of the field it was given, in its own view (row 0
// the top row of tincta.in, column 0 the left one). A mark that does not
// read so, or lies off the field, is kept as a note, as it was written, so
// that its writer sees it; a note of blanks alone is left out. The
// standard error itself is kept as it is.
inline constexpr std::string_view kNotePrefix = "tincta: ";
// What a turn keeps: the first notes and marks, and of each note its first
// bytes (cut at a character's boundary, with "…" after it).
inline constexpr int kMostNotes = 16;
inline constexpr int kMostMarks = 64;
inline constexpr std::size_t kNoteBytes = 240;

struct TurnNotes {
    std::vector<std::string> notes;
    std::vector<std::pair<int, int>> marks;  // row and column, in the program's view
    int leftOut = 0;                         // notes and marks beyond the bounds

    bool empty() const { return notes.empty() && marks.empty() && leftOut == 0; }
};

// Takes a turn's standard error as it comes, in pieces of any size, and
// holds no more than a note's bytes of any line.
class NoteReader {
public:
    void add(std::string_view bytes);
    // The notes of everything added, the last line too when it has no
    // line end.
    TurnNotes finish();

private:
    void endLine();

    std::string line;     // the line so far, at most a note's bytes past the prefix
    bool longer = false;  // the line had more than `line` holds
    TurnNotes notes;
};

}  // namespace arena
