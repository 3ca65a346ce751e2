#include "tincta_manager.h"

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

void TinctaManager::loadMap(const std::string &path) {
    // The random colours are drawn on every call, so cells that the file
    // leaves unset keep colours from the continuing sequence.
    field = randomField();

    std::ifstream map(path);
    if (!map)
        return;
    err << "loading map...\n" << std::flush;

    // Only the digits 1 to 6 count; every other byte separates them.
    for (auto &row : field) {
        for (int &cell : row) {
            char byte;
            do {
                if (!map.get(byte)) {
                    err << std::flush;
                    return;
                }
            } while (byte < '1' || byte > '6');
            cell = byte - '0';
            err << cell;
        }
        err << '\n' << std::flush;
    }
}

}  // namespace tincta
