// Writes start.txt, middle.txt and end.txt into the folder named by its
// argument: the fields the lookahead player faces at its first turn, at the
// middle turn and at its last turn of one game against the greedy player.
// The stored copies under tests/lookahead/data came from this program with
// seed 1.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/lookahead/field_grid.h"
#include "tests/lookahead/game.h"

int main(int argc, char **argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s FOLDER [SEED]\n", argv[0]);
        return 2;
    }
    const unsigned seed = argc == 3 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 1;
    const auto turns = lookahead_test::lookaheadTurns(seed);
    const std::pair<const char *, std::size_t> picks[] = {
        {"start.txt", 0}, {"middle.txt", turns.size() / 2}, {"end.txt", turns.size() - 1}};
    for (const auto &[name, turn] : picks) {
        std::ofstream file(std::string(argv[1]) + "/" + name, std::ios::binary);
        file << lookahead_test::fieldText(turns[turn]);
        if (!file) {
            std::fprintf(stderr, "%s: cannot write %s in %s\n", argv[0], name, argv[1]);
            return 1;
        }
    }
    std::fprintf(stderr, "%zu turns of the lookahead player\n", turns.size());
    return 0;
}
