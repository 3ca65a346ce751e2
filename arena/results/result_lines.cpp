#include "result_lines.h"

#include "summary_line.h"

#include <istream>
#include <optional>

namespace arena {

ResultLines::ResultLines(std::istream &in, std::string name)
    : reader(in, kLongestLine), name(std::move(name)) {}

std::string ResultLines::place() const {
    return name + ":" + std::to_string(number());
}

// Only a summary of many players grows that long; what a reader of results
// needs of it comes first. Whether it is whole cannot be told without
// reading it whole: one that the file ends in without a line end counts as
// cut.
ResultLines::Read ResultLines::readLong() {
    const std::optional<QJsonObject> head = summaryHead(line);
    if (!head) {
        problem = "a line longer than 1 MiB, which the arena never writes";
        return Read::Foreign;
    }
    if (!reader.skipLong())
        return Read::Failed;
    if (!reader.terminated())
        return Read::Cut;
    lastSummary = *head;
    return Read::Summary;
}

ResultLines::Read ResultLines::next() {
    for (;;) {
        const LineReader::Read got = reader.next(line);
        if (got == LineReader::Read::End)
            return Read::End;
        if (got == LineReader::Read::Failed)
            return Read::Failed;
        if (got == LineReader::Read::Long)
            return readLong();
        const bool terminated = reader.terminated();
        if (line.find_first_not_of(" \t\r") == std::string::npos) {
            unterminated = !terminated;
            continue;
        }
        std::optional<GameResult> game = parseGameLine(line, &problem);
        const std::optional<QJsonObject> head =
            game || !problem.empty() ? std::nullopt : summaryHead(line);
        if (!game && !head) {
            if (problem.empty())
                problem = "not a summary of the arena";
            return terminated ? Read::Foreign : Read::Cut;
        }
        unterminated = !terminated;
        if (head) {
            lastSummary = *head;
            return Read::Summary;
        }
        lastGame = std::move(*game);
        return Read::Game;
    }
}

}  // namespace arena
