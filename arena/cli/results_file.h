#pragma once

#include <QJsonObject>

#include <functional>
#include <iosfwd>
#include <string>

namespace arena {

struct GameResult;

// The log of games that a run keeps with --results FILE: JSON lines as
// --json writes them, a game line appended whole as each game ends and a
// summary line when the run ends, so that `--merge FILE` reads it too.
// Nothing in it is ever rewritten, but a last line cut short by a run that
// died while writing it, which is dropped before anything is appended, and
// a last line that lacks only its line end, which gets it. One arena at a
// time may hold the file: it is locked while open.
class ResultsFile {
public:
    ResultsFile() = default;
    ~ResultsFile();
    ResultsFile(const ResultsFile &) = delete;
    ResultsFile &operator=(const ResultsFile &) = delete;

    // Opens (or makes) the file at `path` and locks it. False, with `error`
    // saying why in one line, when it cannot be had: in use by another
    // arena, a directory, not writable.
    bool open(const std::string &path, std::string *error);

    // Reads the whole file as ResultLines reads it: `game` gets each game
    // line, in the order they were written, and `summary` each summary
    // line's head (summaryHead). A last line that was cut short is cut off
    // the file with a note on `notes`. False, with `error` saying why, when a line is not the
    // arena's (`usage` is then set) or the file cannot be read or cut.
    bool read(const std::function<void(GameResult &&)> &game,
              const std::function<void(const QJsonObject &)> &summary, std::ostream &notes,
              bool *usage, std::string *error);

    // Appends `line` and a line end in one write, so that another reader
    // sees the whole line or none of it. False, with `error`, when it could
    // not be written whole.
    bool append(const std::string &line, std::string *error);

    const std::string &path() const { return filePath; }
    // Whether the file is the one open at descriptor `fd`.
    bool isFileOf(int fd) const;

private:
    std::string filePath;
    int descriptor = -1;
    bool lineEndDue = false;  // the file ends in a whole line without its line end
};

}  // namespace arena
