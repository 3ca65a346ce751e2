#pragma once

#include "field.h"

#include <cstdint>
#include <optional>
#include <string>

namespace arena {

// A field to play on and where it came from.
struct GameMap {
    tincta::Field field;
    std::optional<std::uint32_t> seed;  // drawn with this seed, or
    std::string file;                   // read from this map file
};

// The referee's random field, drawn after seeding the generator with `seed`.
// The generator is shared by the whole process, so all maps are drawn on one
// thread before any game runs.
GameMap seededMap(std::uint32_t seed);

// The field that "referee --map path" starts with, or nothing when the file
// does not open. The referee fills its field at random once before it reads
// the map, and cells that a short file leaves unset keep the colours of that
// second draw, so the same two draws are made here.
std::optional<GameMap> mapFromFile(const std::string &path);

}  // namespace arena
