/*
 * Carries a turn to and from a player program as text: the field goes out as digits, one number
 * comes back.
 */
#include "exchange_files.h"

#include <fstream>
#include <sstream>

namespace tincta {

std::string fieldToText(const Field &field) {
    std::ostringstream text;
    for (const auto &row : field) {
        for (int cell : row)
            text << cell;
        text << std::endl;
    }
    return text.str();
}

void writeFieldFile(const std::string &path, const std::string &text) {
    std::ofstream file(path, std::ios::out | std::ios::trunc);
    file << text;
    file.close();
}

std::optional<int> readAnswerFile(const std::string &path) {
    std::ifstream file(path);
    return readAnswer(file);
}

std::optional<int> readAnswer(std::istream &text) {
    int value;
    // Extraction also fails on an unopened or empty stream; text after the number is ignored, so
    // "3x" gives 3.
    if (!(text >> value))
        return std::nullopt;
    return value;
}

}  // namespace tincta
