#pragma once

#include "arena/results/game_identity.h"
#include "arena/results/standings.h"

#include <QJsonObject>

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace arena {

// A run as its summary line tells it: what it planned (its settings, with
// its plan where the arena recorded one: run_plan.h reads them) and how it
// ended.
struct RunRecord {
    QJsonObject settings;
    bool interrupted = false;
    QJsonObject sprt;   // the summary's "sprt", when the run had one
    std::string place;  // "file:line"
};

// Sums up the JSON lines of earlier runs (of several shards, say) into one
// set of standings. A game is known by its identity (game_identity.h),
// never by its number in a schedule: a game that several files hold counts
// once, and one game with two different outcomes stops the merge (its
// move times may differ; they are not compared). Lines are read in bounded
// memory, as readResults reads them for a resume too, and only keys and digests are kept per game,
// a few dozen bytes, so that merging millions of games stays small. The summaries are kept for
// the caller to check that the games complete their plans (plan_check.h), which is where a
// merge of files of two plans is refused.
class ResultsMerge {
public:
    // With `skipCut`, a file's last line that was cut short (a run that was
    // killed) is left out with a note instead of stopping the merge.
    explicit ResultsMerge(bool skipCut) : skipCut(skipCut) {}

    // Reads the file at `path`; notes go to `notes`. False, with `error`
    // saying why in one line, when the merge must stop.
    bool read(const std::string &path, std::ostream &notes, std::string *error);

    const Standings &standings() const { return merged; }
    const std::vector<RunRecord> &runs() const { return records; }

    bool has(const GameKey &key) const { return seen.count(key) != 0; }
    // Whether the line of the game with `key`, if one was read, shows the
    // face whose faceDigest is `face`; false, with the place of the line
    // in `where`, when it shows another (a line edited by hand).
    bool shows(const GameKey &key, std::uint64_t face, std::string *where) const;
    // Every distinct game read, with the place it was first read at.
    void forEachGame(const std::function<void(const GameKey &, const std::string &)> &visit) const;

private:
    // Where a game was first seen and what it held.
    struct Seen {
        std::uint64_t outcome = 0;
        std::uint64_t face = 0;  // faceDigest of its line
        std::uint32_t file = 0;
        std::uint32_t line = 0;
    };

    void noteSummary(const QJsonObject &head, std::uint32_t line);
    // Empty, or why the game line is refused.
    std::string add(const GameResult &game, std::uint32_t file, std::uint32_t line);
    std::string place(std::uint32_t file, std::uint32_t line) const;

    bool skipCut;
    std::vector<std::string> paths;
    Standings merged;
    std::unordered_map<GameKey, Seen, GameKeyHash> seen;
    std::vector<RunRecord> records;
};

}  // namespace arena
