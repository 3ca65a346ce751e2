/*
 * Builds test fields, either from rows of digit characters or from the std::rand sequence that a
 * seed starts.
 */
#include "tests/support/field_fixtures.h"

#include <cstdlib>
#include <vector>

namespace tincta {

Field fieldFromRows(std::initializer_list<const char *> rows) {
    Field field;
    for (const char *line : rows) {
        std::vector<int> row;
        for (const char *c = line; *c; ++c)
            row.push_back(*c - '0');
        field.push_back(row);
    }
    return field;
}

Field seededField(unsigned seed, int colours) {
    // This reseeds the program-wide generator, so later std::rand calls elsewhere continue from
    // this sequence.
    std::srand(seed);
    Field field = emptyField();
    for (auto &row : field)
        for (int &cell : row)
            cell = std::rand() % colours + 1;
    return field;
}

}  // namespace tincta
