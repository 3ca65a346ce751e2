#pragma once

#include "arena/results/game_result.h"
#include "arena/results/line_reader.h"

#include <QJsonObject>

#include <cstdint>
#include <functional>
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

// How a whole file of results was read by readResults.
struct ResultsRead {
    enum class End {
        Whole,    // every line was read
        Cut,      // the last line was cut short (`place`); `keep` is where it starts
        Foreign,  // `place` holds a line that the arena does not write: `why`
        Refused,  // a game line was refused: `place`, `why`
        Failed,   // the file could not be read: `why`
    };
    End end = End::Whole;
    std::string place;  // "name:line" of the line that ended the reading
    std::string why;
    // After Whole and Cut, of a regular file: the bytes at the file's
    // start that hold whole lines, and the zero bytes that it ended in (what a power cut leaves
    // where the machine had not yet written a file's last blocks out). The
    // rest, a cut line and the zeros, belongs to no game.
    std::uint64_t keep = 0;
    std::uint64_t zeros = 0;
    // The last line that counts lacks its line end.
    bool lacksLineEnd = false;

    // Why the reading cannot go on, in one line, after Failed, Foreign and
    // Refused (`name` names the file, `hint` follows a line that is not the
    // arena's); empty after Whole and Cut.
    std::string stop(const std::string &name, const std::string &hint) const;
};

// Reads the file open at `fd`, from its start, as ResultLines reads it:
// the one reading of a results file for a run that resumes it and for a
// merge. `game` gets each game line and its line number, and refuses it
// by saying why (the reading then stops); `summary` gets each summary's
// head. Zero bytes at the end of a regular file are not read as a line:
// they are a tail that a power cut left, reported in `zeros`.
ResultsRead readResults(int fd, const std::string &name,
                        const std::function<std::string(GameResult &&, std::uint32_t)> &game,
                        const std::function<void(const QJsonObject &, std::uint32_t)> &summary);

// Why a game line that another line of the file, at `first` ("name:line"),
// gives another outcome is refused: the same in a resume and in a merge.
std::string playedDifferently(int index, const std::string &first);

}  // namespace arena
