#include "arena/results/turn_notes.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace arena {
namespace {

TurnNotes notesOf(const std::string &text, std::size_t piece = std::string::npos) {
    NoteReader reader;
    for (std::size_t at = 0; at < text.size(); at += piece)
        reader.add(std::string_view(text).substr(at, piece));
    return reader.finish();
}

using Marks = std::vector<std::pair<int, int>>;
using Notes = std::vector<std::string>;

// Each line alone: what it gives, a note, a mark or nothing.
TEST(TurnNotes, EachLineIsANoteAMarkOrNothing) {
    const struct {
        const char *line;
        Notes notes;
        Marks marks;
    } cases[] = {
        {"tincta: depth 9, value +35", {"depth 9, value +35"}, {}},
        {"tincta: <b>&amp;</b>", {"<b>&amp;</b>"}, {}},
        {"tincta: mark 0 0", {}, {{0, 0}}},
        {"tincta: mark 40 44", {}, {{40, 44}}},
        {"tincta: mark\t7  012 \r", {}, {{7, 12}}},
        {"tincta: with a line end\r", {"with a line end"}, {}},
        // Marks that do not read as a cell of the field are kept as notes.
        {"tincta: mark 41 0", {"mark 41 0"}, {}},
        {"tincta: mark 0 45", {"mark 0 45"}, {}},
        {"tincta: mark -1 3", {"mark -1 3"}, {}},
        {"tincta: mark 3", {"mark 3"}, {}},
        {"tincta: mark 3 4 5", {"mark 3 4 5"}, {}},
        {"tincta: mark 3,4", {"mark 3,4"}, {}},
        {"tincta: mark 00003 4", {"mark 00003 4"}, {}},
        {"tincta: marked 3 4", {"marked 3 4"}, {}},
        {"tincta:  mark 3 4", {" mark 3 4"}, {}},
        // Not notes at all.
        {"tincta:mark 3 4", {}, {}},
        {" tincta: indented", {}, {}},
        {"Tincta: capital", {}, {}},
        {"tincta: ", {}, {}},
        {"tincta: \t ", {}, {}},
        {"Traceback (most recent call last):", {}, {}},
    };
    for (const auto &c : cases) {
        const TurnNotes notes = notesOf(std::string(c.line) + "\n");
        EXPECT_EQ(notes.notes, c.notes) << c.line;
        EXPECT_EQ(notes.marks, c.marks) << c.line;
        EXPECT_EQ(notes.leftOut, 0) << c.line;
    }
}

// Lines among others, the last without its line end, read the same in
// pieces of any size: a line split between two reads is one line.
TEST(TurnNotes, ALineIsOneWhateverThePiecesItComesIn) {
    const std::string text = "thinking\ntincta: first\r\n" + std::string(100000, 'x') +
                             "tincta: not at a line's start\ntincta: mark 5 6\n\ntincta: last";
    for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{4096}, text.size()}) {
        const TurnNotes notes = notesOf(text, piece);
        EXPECT_EQ(notes.notes, (Notes{"first", "last"})) << "pieces of " << piece;
        EXPECT_EQ(notes.marks, (Marks{{5, 6}})) << "pieces of " << piece;
    }
}

// A long note keeps its first bytes, cut between characters; a mark that
// long is none.
TEST(TurnNotes, ALongNoteIsCutAtACharacter) {
    std::string wide;
    for (int k = 0; k < 200; ++k)
        wide += "\xc3\xa9";  // é, two bytes
    const TurnNotes notes =
        notesOf("tincta: a" + wide + "\ntincta: mark 1 2" + std::string(1000, ' ') + "\n");
    ASSERT_EQ(notes.notes.size(), 2u);
    EXPECT_EQ(notes.notes[0], "a" + wide.substr(0, kNoteBytes - 2) + "\u2026");
    EXPECT_EQ(notes.notes[1].rfind("mark 1 2   ", 0), 0u);
    EXPECT_TRUE(notes.marks.empty());
    EXPECT_EQ(notesOf("tincta: " + std::string(kNoteBytes, 'n')).notes[0],
              std::string(kNoteBytes, 'n'));
}

TEST(TurnNotes, ATurnKeepsTheFirstNotesAndMarksAndCountsTheRest) {
    std::string text;
    for (int k = 0; k < kMostNotes + 3; ++k)
        text += "tincta: note " + std::to_string(k) + "\n";
    for (int k = 0; k < kMostMarks + 5; ++k)
        text += "tincta: mark " + std::to_string(k % 41) + " 1\n";
    const TurnNotes notes = notesOf(text);
    ASSERT_EQ(notes.notes.size(), static_cast<std::size_t>(kMostNotes));
    EXPECT_EQ(notes.notes.back(), "note " + std::to_string(kMostNotes - 1));
    ASSERT_EQ(notes.marks.size(), static_cast<std::size_t>(kMostMarks));
    EXPECT_EQ(notes.marks.back(), (std::pair{(kMostMarks - 1) % 41, 1}));
    EXPECT_EQ(notes.leftOut, 8);
}

}  // namespace
}  // namespace arena
