#pragma once

// Removing and measuring what a program left in a folder, shared by the
// arena (its scratch directory) and its launcher (a seat's folder). Nothing
// a program leaves can fool either: links are removed, never followed; a
// directory is walked without recursion, one descriptor at a time, however
// deep it is; and a directory that a program made unreadable or unwritable
// is given back its owner's rights first, where the remover may do that.

#include <cstdint>
#include <string>

namespace arena::launch {

// Removes `name` inside `dir`, whatever it is. False, with `error` saying
// what failed, when it could not.
bool removeName(const std::string &dir, const std::string &name, std::string *error);

// Removes everything inside `dir`, which stays. False, with `error` saying
// what failed, when it could not.
bool emptyFolder(const std::string &dir, std::string *error);

// What a folder may hold.
struct FolderLimit {
    std::uint64_t bytes = 0;  // disk blocks in use, in bytes
    std::uint64_t files = 0;  // names of any kind, directories included
};

// Whether `dir` holds more than `limit`, counted without following links.
// The walk stops as soon as the limit is passed.
bool folderExceeds(const std::string &dir, const FolderLimit &limit);

}  // namespace arena::launch
