#include "referee/core/map_file.h"
#include "referee/core/tincta_manager.h"

#include <cstdlib>
#include <fstream>
#include <ostream>

namespace tincta {

Field randomField() {
    Field field = emptyField();
    for (auto &row : field)
        for (int &cell : row)
            cell = std::rand() % kColours + 1;
    return field;
}

void readMap(std::istream &map, Field &field, std::ostream &echo) {
    for (auto &row : field) {
        for (int &cell : row) {
            char byte;
            do {
                if (!map.get(byte)) {
                    echo << std::flush;
                    return;
                }
            } while (byte < '1' || byte > '6');
            cell = byte - '0';
            echo << cell;
        }
        echo << '\n' << std::flush;
    }
}

Field mapField(const std::string &path, std::ostream &echo) {
    // The random colours are drawn on every call, so cells that the file
    // leaves unset keep colours from the continuing sequence.
    Field field = randomField();
    std::ifstream map(path);
    if (!map)
        return field;
    echo << "loading map...\n" << std::flush;
    readMap(map, field, echo);
    return field;
}

void TinctaManager::loadMap(const std::string &path) {
    field = mapField(path, err);
}

}  // namespace tincta
