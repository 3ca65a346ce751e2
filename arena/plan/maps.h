#pragma once

#include "referee/core/field.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace arena {

// A field to play on and where it came from.
struct GameMap {
    tincta::Field field;
    std::optional<std::uint32_t> seed;  // drawn with this seed, or
    std::string file;                   // read from this map file
    std::string sha256;                 // ... whose bytes have this SHA-256
    // The cells that a map file gives; those after them keep the random
    // field's colours.
    int cells = tincta::kCells;
};

// The referee's random field, drawn after seeding its generator with
// `seed`. That generator is shared by the whole process, so maps are drawn
// under one lock: any thread may call this.
GameMap seededMap(std::uint32_t seed);

// The field that "referee --map path" starts with. The referee fills its
// field at random once before it reads the map, and cells that a short file
// leaves unset keep the colours of that second draw, so the same two draws
// are made here, under the same lock. Nothing, with `error` saying why,
// when the file does not open or is no regular file (a FIFO could block
// the read and a device might never end it), or when it gives no cell at
// all: that is no map but a file named by mistake, which would play the
// random field.
std::optional<GameMap> mapFromFile(const std::string &path, std::string *error);

// The maps of a run, each made only when its game starts, so that a run
// holds the maps of the games it is playing and no more, however many it
// plans. Map k is the field drawn with seed + k, or, with map files, file
// k mod their number; the files are read once, up front.
class RunMaps {
public:
    RunMaps(std::uint32_t seed, std::vector<GameMap> files) : seed(seed), files(std::move(files)) {}

    GameMap map(int k) const;

private:
    std::uint32_t seed;
    std::vector<GameMap> files;
};

}  // namespace arena
