#pragma once

#include "referee/core/field.h"

#include <iosfwd>
#include <optional>
#include <string>

namespace tincta {

// The two files through which a player program plays a turn. Both lie in the
// program's current directory and are opened by these bare names.
inline constexpr char kFieldFile[] = "tincta.in";
inline constexpr char kAnswerFile[] = "tincta.out";

// The text of the field file: one line of colour digits per row, each line
// ending with "\n".
std::string fieldToText(const Field &field);

// Writes the field file at `path` in text mode. A failure is not reported:
// the program is then started with whatever the directory holds.
void writeFieldFile(const std::string &path, const std::string &text);

// The first integer of the answer file at `path`, after any white space;
// nothing when the file does not open, is no regular file (a FIFO, a
// directory or a device, which are never waited on) or does not begin with
// a number that fits an int.
std::optional<int> readAnswerFile(const std::string &path);
// The same from an open descriptor of the answer file, which it closes.
std::optional<int> readAnswerDescriptor(int fd);
// The same, from text already read.
std::optional<int> readAnswer(std::istream &text);

}  // namespace tincta
