#include "arena/plan/maps.h"

#include "arena/results/game_identity.h"
#include "referee/core/map_file.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <ostream>
#include <sstream>

namespace arena {

namespace {

// Seeding and drawing must not interleave between threads.
std::mutex generatorLock;

}  // namespace

GameMap seededMap(std::uint32_t seed) {
    GameMap map;
    {
        const std::lock_guard<std::mutex> lock(generatorLock);
        std::srand(seed);
        map.field = tincta::randomField();
    }
    map.seed = seed;
    return map;
}

std::optional<GameMap> mapFromFile(const std::string &path, std::string *error) {
    // A directory opens as a stream on this system but holds no map.
    std::error_code failure;
    const std::filesystem::file_status status = std::filesystem::status(path, failure);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        *error = "map file '" + path +
                 "' is not a regular file (a directory, FIFO or device); name a map file";
        return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        *error = "cannot open map file '" + path + "'";
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << file.rdbuf();
    // Counted as the referee's reader takes them: each byte 1 to 6 is a cell.
    const std::string contents = bytes.str();
    const auto digits = std::count_if(contents.begin(), contents.end(),
                                      [](char c) { return c >= '1' && c <= '6'; });
    if (digits == 0) {
        *error = "map file '" + path +
                 "' holds no cell (no digit 1 to 6), so it would play the random field; name a "
                 "map file";
        return std::nullopt;
    }
    std::ostream nowhere(nullptr);  // the referee's echo of the digits
    GameMap map;
    map.cells = static_cast<int>(std::min<std::ptrdiff_t>(digits, tincta::kCells));
    // The bytes read once, so that the digest is of the very map played.
    map.sha256 = sha256Hex(contents);
    {
        const std::lock_guard<std::mutex> lock(generatorLock);
        // The referee's generator is never seeded, which draws as seed 1 does;
        // its map file is read over the second field that it draws.
        std::srand(1);
        tincta::randomField();
        map.field = tincta::randomField();
    }
    std::istringstream text(contents);
    tincta::readMap(text, map.field, nowhere);
    map.file = path;
    return map;
}

GameMap RunMaps::map(int k) const {
    if (files.empty())
        return seededMap(seed + static_cast<std::uint32_t>(k));
    return files[static_cast<std::size_t>(k) % files.size()];
}

}  // namespace arena
