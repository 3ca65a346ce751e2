/*
 * Reads and writes whole files in binary mode, so line ends such as CR LF pass unchanged.
 */
#include "tests/support/file_bytes.h"

#include <fstream>
#include <sstream>

namespace tincta {

std::string readBytes(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

bool writeBytes(const std::string &path, const std::string &bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << bytes;
    // Closing flushes the buffer, so a late write error still shows in the result.
    file.close();
    return static_cast<bool>(file);
}

}  // namespace tincta
