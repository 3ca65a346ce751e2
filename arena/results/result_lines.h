#pragma once

#include "game_result.h"
#include "line_reader.h"

#include <QJsonObject>

#include <cstdint>
#include <iosfwd>
#include <string>

namespace arena {

// Reads a file of results (JSON lines as --json and --results write them)
// one line at a time in bounded memory: the one reader of results for a
// run's results file, the merge and the merged run's page, so that they
// agree on every line. Each line is a game, a summary or, the file's last
// line only, one cut short by a run that died while writing it: a line
// without its line end that does not parse, or that is too long to be read
// whole. A complete last line without its line end counts as any other.
// Blank lines are passed over.
class ResultLines {
public:
    // `name` names the file in messages.
    ResultLines(std::istream &in, std::string name);

    enum class Read {
        Game,     // game() holds it
        Summary,  // summary() holds its head (summaryHead)
        Cut,      // the last line, cut short; start() is where it starts
        End,      // no more lines
        Foreign,  // a line that the arena does not write; why() says what it is
        Failed,   // the file could not be read
    };
    Read next();

    GameResult &game() { return lastGame; }
    const QJsonObject &summary() const { return lastSummary; }
    // Why the line was Foreign.
    const std::string &why() const { return problem; }
    // The number of the line last read, from 1, and "name:number".
    std::uint64_t number() const { return reader.number(); }
    std::string place() const;
    // The byte offset at which that line starts.
    std::uint64_t start() const { return reader.start(); }
    // Whether the file ended without a line end after a line that counts:
    // one goes before anything appended to it.
    bool lacksLineEnd() const { return unterminated; }

private:
    Read readLong();

    LineReader reader;
    std::string name;
    std::string line;
    GameResult lastGame;
    QJsonObject lastSummary;
    std::string problem;
    bool unterminated = false;
};

}  // namespace arena
