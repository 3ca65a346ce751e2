// Prints the field that the referee starts a game with, as its window sets
// it up: one draw of random colours, then "--map FILE" when given. With
// "--seed S" the generator is seeded first, which the referee never does.
#include "referee/core/tincta_manager.h"
#include "referee/players/exchange_files.h"

#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

int main(int argc, char **argv) {
    std::ostringstream trace;
    tincta::TinctaManager manager(trace, trace);
    for (int i = 1; i + 1 < argc; i += 2)
        if (std::string(argv[i]) == "--seed")
            std::srand(static_cast<unsigned>(std::stoul(argv[i + 1])));
    manager.loadMap("");
    for (int i = 1; i + 1 < argc; i += 2)
        if (std::string(argv[i]) == "--map")
            manager.loadMap(argv[i + 1]);
    std::cout << tincta::fieldToText(manager.field);
    return 0;
}
