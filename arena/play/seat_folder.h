#pragma once

#include <optional>
#include <string>

namespace arena {

// The exchange files in a seat's folder, handled so that nothing a program
// leaves there can fool the arena: whatever lies under either name (a file,
// a directory tree, a symbolic link, a FIFO) is removed, never followed, and
// the answer is read only from a regular file.

// Removes `name` inside `dir`, whatever it is, without following links.
// A directory is removed with all it holds, walked without recursion and
// with one descriptor at a time, however deep it is. False, with `error`
// saying what failed, when it could not.
bool removeName(const std::string &dir, const std::string &name, std::string *error);

// Clears both exchange names in `dir`, then writes the field file afresh
// with `text`. False, with `error` saying what failed, when it could not.
bool prepareSeatFolder(const std::string &dir, const std::string &text, std::string *error);

// The answer in `dir`, read as the referee reads it, when the answer file
// is a regular file and no symbolic link.
std::optional<int> readSeatAnswer(const std::string &dir);

// Whether anything at all lies under the answer's name in `dir`, so that a
// program that gave no answer can be told it wrote none, or a bad one.
bool answerFileLeft(const std::string &dir);

}  // namespace arena
