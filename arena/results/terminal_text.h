#pragma once

#include <cstddef>
#include <string>

namespace arena {

// Whether a text to show may hold line ends: a message is one line, a
// table many.
enum class TextLines { One, Many };

// `text` safe to show on a terminal, so that nothing a program wrote, nor a
// name or a path that a player's files gave, can move the cursor, change
// colours or the title, or turn what follows around. Every byte of these
// becomes '?': the C0 controls (a tab too, and a line end unless `lines` is
// Many) and DEL; the C1 controls, as UTF-8 (U+0080 to U+009F, such as the
// one-character CSI, C2 9B); the bidirectional embeddings, overrides and
// isolates (U+202A to U+202E, U+2066 to U+2069) and marks (U+200E, U+200F,
// U+061C); and every byte that is no part of a well-formed UTF-8 sequence,
// which a terminal may read as anything. A '?' for each byte keeps the
// text's length, so that a table's columns stay where they were.
std::string printable(std::string text, TextLines lines = TextLines::One);

// A JSON text (as Qt writes it: UTF-8, the C0 controls already escaped)
// with the other characters that printable() hides written as \u escapes
// instead: the same JSON to a reader, inert on a terminal.
std::string terminalSafeJson(const std::string &json);

// The last `lines` lines of `text` that hold anything but blanks, without
// their line ends, joined by "\n", and at most `bytes` bytes of it (the
// end kept): the end of a program's standard error, say.
std::string lastLines(const std::string &text, int lines, std::size_t bytes);

}  // namespace arena
