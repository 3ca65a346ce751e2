#include "maps.h"

#include "tincta_manager.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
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

std::optional<GameMap> mapFromFile(const std::string &path) {
    // A FIFO would block the read and a device might never end it; a
    // directory opens as a stream on this system but holds no map.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error) || !std::ifstream(path))
        return std::nullopt;
    std::ostringstream trace;
    tincta::TinctaManager scratch(trace, trace);
    {
        const std::lock_guard<std::mutex> lock(generatorLock);
        // The referee's generator is never seeded, which draws as seed 1 does.
        std::srand(1);
        scratch.loadMap("");
        scratch.loadMap(path);
    }
    GameMap map;
    map.field = scratch.field;
    map.file = path;
    return map;
}

GameMap RunMaps::map(int k) const {
    if (files.empty())
        return seededMap(seed + static_cast<std::uint32_t>(k));
    return files[static_cast<std::size_t>(k) % files.size()];
}

}  // namespace arena
