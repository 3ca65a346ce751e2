// What the fuzz targets share: a file to hand the bytes to readers that only
// take a path, and a check that stops the run when a reader breaks its word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Writes the bytes to one file in a folder of this process's own, made on
// first use and removed when the process ends normally, and returns the
// file's path. Each call replaces the previous input.
std::string inputFile(const std::uint8_t *data, std::size_t size);

// Ends the process abnormally when `holds` is false, naming what was broken,
// so that the fuzzer records a crash and the corpus replay fails.
void check(bool holds, const char *promise);

}  // namespace fuzz
