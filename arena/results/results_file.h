#pragma once

#include <QJsonObject>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <mutex>
#include <string>
#include <thread>

namespace arena {

struct GameResult;

// The log of games that a run keeps with --results FILE: JSON lines as
// --json writes them, a game line appended whole as each game ends and a
// summary line when the run ends, so that `--merge FILE` reads it too.
// Nothing in it is ever rewritten, but a tail that belongs to no whole
// line (a last line cut short by a run that died while writing it, zero
// bytes that a power cut left), which is cut off before anything is
// appended, and a last line that lacks only its line end, which gets it.
//
// The file is opened once and everything is done through that one open
// file: locked, read, cut and appended, so that whatever is done to its
// name meanwhile (a symbolic link pointed elsewhere, the file renamed),
// the arena reads and writes the file it locked. One arena at a time may
// hold it: it is locked exclusively while open.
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

    // Reads the whole file as readResults reads it: `game` gets each game
    // line with its line number, in the order they were written, and may
    // refuse it by saying why; `summary` gets each summary line's head
    // (summaryHead). A tail that belongs to no whole line is cut off the
    // file with a note on `notes`. False, with `error` saying why, when a
    // line is not the arena's or was refused (`usage` is then set), or the
    // file cannot be read or cut.
    bool read(const std::function<std::string(GameResult &&, std::uint32_t)> &game,
              const std::function<void(const QJsonObject &)> &summary, std::ostream &notes,
              bool *usage, std::string *error);

    // Appends `line` and a line end in one write, so that another reader
    // sees the whole line or none of it. False, with `error`, when it could
    // not be written whole (what was written of it is cut off again), or
    // the file could not be made durable before. Nothing more is appended
    // after a failure.
    bool append(const std::string &line, std::string *error);

    // From now on makes what is appended durable (fdatasync) in the
    // background: at once when nothing was made durable for `interval`,
    // else `interval` after the last durable point began, so that one
    // point serves every line that came meanwhile.
    void keepDurable(std::chrono::milliseconds interval);
    // Makes everything appended durable now, and from now on only when
    // asked, as a run ends. False, with `error`, when the file could not be
    // made durable, now or before.
    bool makeDurable(std::string *error);

    const std::string &path() const { return filePath; }
    // The file's own path, whatever its name now leads to; empty when the
    // system cannot tell.
    std::string realPath() const;
    // Whether the file is the one open at descriptor `fd`.
    bool isFileOf(int fd) const;

private:
    using Clock = std::chrono::steady_clock;

    void keepSyncing();
    void stopSyncing();
    // fdatasync of the file, and of its folder the first time when the
    // file may be new. Empty, or why it failed.
    std::string sync();
    std::string failure(const char *doing, int error) const;

    std::string filePath;
    int descriptor = -1;
    int folder = -1;           // the file's folder, while the file may be new to it
    std::uint64_t length = 0;  // of the file, as the arena wrote it
    bool lineEndDue = false;   // the file ends in a whole line without its line end
    bool broken = false;       // an append failed

    std::chrono::milliseconds interval{0};
    std::thread syncer;
    std::mutex syncLock;  // guards what follows
    std::condition_variable syncWake;
    bool unsynced = false;
    bool stopping = false;
    std::string syncFailure;
};

}  // namespace arena
