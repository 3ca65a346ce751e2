#pragma once

#include "standings.h"

#include <QJsonObject>

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace arena {

// Sums up the JSON lines of earlier runs (of several shards, say) into one
// set of standings. A game is known by its number in the schedule, its map
// (the seed or the map file) and the players in its two seats: a game that
// several files hold alike counts once, and one game with two different
// results stops the merge. Only hashes are kept per game, a few dozen bytes,
// so that merging millions of games stays small.
class ResultsMerge {
public:
    // With `skipCut`, a file's last line that was cut short (a run that was
    // killed) is left out with a note instead of stopping the merge.
    explicit ResultsMerge(bool skipCut) : skipCut(skipCut) {}

    // Reads the file at `path`; notes go to `notes`. False, with `error`
    // saying why in one line, when the merge must stop.
    bool read(const std::string &path, std::ostream &notes, std::string *error);

    const Standings &standings() const { return merged; }

    // The settings that all the summaries read share, but for the shard and
    // the jobs; nothing when they differ or none was read.
    std::optional<QJsonObject> sharedSettings() const;

private:
    // Where a game was first seen and what it held. Two different keys or
    // contents sharing a 64-bit hash are not expected in any run of a
    // realistic size.
    struct Seen {
        std::uint64_t content = 0;
        std::uint32_t file = 0;
        std::uint32_t line = 0;
    };

    void noteSummary(const std::string &line);
    bool add(const GameResult &game, std::uint32_t line, std::string *error);
    std::string place(std::uint32_t file, std::uint32_t line) const;

    bool skipCut;
    std::vector<std::string> paths;
    Standings merged;
    std::unordered_map<std::uint64_t, Seen> seen;
    QJsonObject settings;
    bool anySettings = false;
    bool settingsDiffer = false;
};

}  // namespace arena
