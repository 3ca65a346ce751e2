#pragma once

#include <string>

namespace arena {

// A player program's command text made fit to run in another directory.
// Every game runs in a fresh directory of its own, where the exchange files
// lie, so a word that names an existing file relative to `baseDir` would no
// longer find it there: such words are made absolute. The first word is
// changed only when it holds a "/", so that a bare program name is still
// looked up on the PATH. A text that needs no change is returned unchanged.
std::string absoluteCommand(const std::string &command, const std::string &baseDir);

}  // namespace arena
