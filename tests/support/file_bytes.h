#pragma once

#include <string>

namespace tincta {

// The whole file at `path`, byte for byte; empty when it does not open.
std::string readBytes(const std::string &path);

// Writes `bytes` as the whole file at `path`; false when that failed.
bool writeBytes(const std::string &path, const std::string &bytes);

}  // namespace tincta
