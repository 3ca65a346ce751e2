/*
 * Converts fields between grids and text, and builds the test fields. A stored field goes from
 * disk through the parser, which throws std::runtime_error for a field it rejects. The generators
 * and the rotation work purely in memory.
 */
#include "tests/lookahead/field_grid.h"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace lookahead_test {

std::string fieldText(const Grid &grid, const std::string &lineEnd) {
    std::string text;
    for (const auto &row : grid) {
        for (int colour : row)
            text += static_cast<char>('0' + colour);
        text += lineEnd;
    }
    return text;
}

Grid parseField(const std::string &text) {
    Grid grid{};
    int row = 0;
    int column = 0;
    for (char c : text) {
        if (c == '\r' || c == '\n') {
            // Only a full row is closed: the CR of a CR LF pair sets column to 0, so its LF no
            // longer finds 45 and adds no second row.
            if (column == kColumns) {
                ++row;
                column = 0;
            }
            continue;
        }
        if (row >= kRows || column >= kColumns || c < '1' || c > '6') {
            throw std::runtime_error("not a field of 41 lines of 45 colours");
        }
        grid[row][column++] = c - '0';
    }
    // Rows count only at their line end, so a 41st line without one leaves row at 40 and throws.
    if (row != kRows)
        throw std::runtime_error("field has fewer than 41 lines");
    return grid;
}

Grid loadDataField(const std::string &name) {
    std::ifstream file(std::string(LOOKAHEAD_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    if (!file)
        throw std::runtime_error("missing test field " + name);
    std::ostringstream text;
    text << file.rdbuf();
    return parseField(text.str());
}

Grid uniformField(int colour) {
    Grid grid;
    for (auto &row : grid)
        row.fill(colour);
    return grid;
}

Grid randomField(unsigned seed, int colours) {
    // The standard fixes this engine's raw output but not that of its distributions, hence the
    // plain modulo below.
    std::mt19937 generator(seed);
    Grid grid;
    for (auto &row : grid) {
        for (int &cell : row)
            cell = static_cast<int>(generator() % colours) + 1;
    }
    return grid;
}

Grid turned(const Grid &grid) {
    Grid result;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            // Cell (0, 0) takes (40, 44); turning twice restores the field.
            result[row][column] = grid[kRows - 1 - row][kColumns - 1 - column];
        }
    }
    return result;
}

}  // namespace lookahead_test
