#include "maps.h"

#include "tincta_manager.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace arena {

GameMap seededMap(std::uint32_t seed) {
    std::srand(seed);
    GameMap map;
    map.field = tincta::randomField();
    map.seed = seed;
    return map;
}

std::optional<GameMap> mapFromFile(const std::string &path) {
    // A directory opens as a stream on this system but holds no map.
    std::error_code error;
    if (std::filesystem::is_directory(path, error) || !std::ifstream(path))
        return std::nullopt;
    // The referee's generator is never seeded, which draws as seed 1 does.
    std::srand(1);
    std::ostringstream trace;
    tincta::TinctaManager scratch(trace, trace);
    scratch.loadMap("");
    scratch.loadMap(path);
    GameMap map;
    map.field = scratch.field;
    map.file = path;
    return map;
}

}  // namespace arena
