#include "merge_results.h"

#include "arena_main.h"
#include "arena_options.h"
#include "game_record.h"
#include "standings.h"
#include "standings_report.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <unordered_map>

namespace arena {

namespace {

// What makes a game that game: written as a JSON array, so that no two
// keys run together into the same text.
std::string keyOf(const GameResult &game) {
    QJsonArray key{game.index, game.map};
    if (game.seed)
        key.append(static_cast<double>(*game.seed));
    else
        key.append(QString::fromStdString(game.mapFile));
    for (const TeamResult &team : game.teams)
        key.append(QString::fromStdString(team.player));
    return QJsonDocument(key).toJson(QJsonDocument::Compact).toStdString();
}

std::uint64_t hashOf(const std::string &text) {
    return std::hash<std::string>{}(text);
}

// Where a game was first seen and what it held. Only hashes are kept, a few
// dozen bytes a game, so that merging millions of games stays small; two
// different keys or contents sharing a 64-bit hash are not expected in any
// run of a realistic size.
struct Seen {
    std::uint64_t content = 0;
    std::uint32_t file = 0;
    std::uint32_t line = 0;
};

class Merge {
public:
    Merge(const ArenaOptions &options, std::ostream &err) : options(options), err(err) {}

    // False (with the line on `err` written) when the merge must stop.
    bool read(std::uint32_t fileIndex);

    Standings standings;
    // The settings that all summaries read share, when they do.
    std::string sharedSettings() const {
        return settingsDiffer || !anySettings
                   ? ""
                   : QJsonDocument(settings).toJson(QJsonDocument::Compact).toStdString();
    }

private:
    void noteSummary(const std::string &line);
    bool add(const GameResult &game, std::uint32_t fileIndex, std::uint32_t line);
    std::string place(std::uint32_t fileIndex, std::uint32_t line) const {
        return options.mergeFiles[fileIndex] + ":" + std::to_string(line);
    }

    const ArenaOptions &options;
    std::ostream &err;
    std::unordered_map<std::uint64_t, Seen> seen;
    QJsonObject settings;
    bool anySettings = false;
    bool settingsDiffer = false;
};

// Shards of one tournament differ in their shard and perhaps their jobs.
void Merge::noteSummary(const std::string &line) {
    QJsonObject own =
        QJsonDocument::fromJson(QByteArray::fromStdString(line)).object()["settings"].toObject();
    own.remove("shard");
    own.remove("jobs");
    if (!anySettings) {
        settings = own;
        anySettings = true;
    } else if (own != settings) {
        settingsDiffer = true;
    }
}

bool Merge::read(std::uint32_t fileIndex) {
    const std::string &path = options.mergeFiles[fileIndex];
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        err << "arena: '" << path << "' is a directory; --merge reads files of JSON lines\n";
        return false;
    }
    std::ifstream file(path);
    if (!file) {
        err << "arena: cannot open '" << path << "'\n";
        return false;
    }
    std::uint32_t number = 0;
    for (std::string line; std::getline(file, line);) {
        ++number;
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        std::string problem;
        const std::optional<GameResult> game = parseGameLine(line, problem);
        if (game) {
            if (!add(*game, fileIndex, number))
                return false;
            continue;
        }
        if (problem.empty()) {
            noteSummary(line);
            continue;
        }
        // A run that was killed leaves its last line unfinished; any other
        // bad line is not the arena's.
        const bool last = file.peek() == std::ifstream::traits_type::eof();
        if (!last) {
            err << "arena: " << place(fileIndex, number) << ": " << problem << "\n";
            return false;
        }
        if (!options.skipCut) {
            err << "arena: " << place(fileIndex, number)
                << ": cut short (the run that wrote it did not finish?); give --skip-cut to "
                   "leave such lines out\n";
            return false;
        }
        err << "arena: " << place(fileIndex, number) << ": cut short; left out\n";
    }
    if (file.bad()) {
        err << "arena: cannot read '" << path << "'\n";
        return false;
    }
    return true;
}

bool Merge::add(const GameResult &game, std::uint32_t fileIndex, std::uint32_t line) {
    // The line written anew from what was read, so that spacing or the
    // order of keys do not make two equal games differ.
    const std::uint64_t content = hashOf(gameLine(game));
    const auto [entry, added] =
        seen.try_emplace(hashOf(keyOf(game)), Seen{content, fileIndex, line});
    if (added) {
        standings.add(game);
        return true;
    }
    if (entry->second.content == content)
        return true;
    err << "arena: " << place(fileIndex, line) << ": game " << game.index
        << " differs from the same game at " << place(entry->second.file, entry->second.line)
        << "; were the runs given different players, maps or limits?\n";
    return false;
}

}  // namespace

int runMerge(const ArenaOptions &options, std::ostream &out, std::ostream &err) {
    Merge merge(options, err);
    for (std::uint32_t file = 0; file < options.mergeFiles.size(); ++file)
        if (!merge.read(file))
            return kExitUsage;
    RunSettings settings;
    settings.merged = options.mergeFiles;
    settings.mergedRuns = merge.sharedSettings();
    if (options.json)
        out << summaryLine(merge.standings, merge.standings.games(), false, settings) << "\n";
    else
        out << standingsTable(merge.standings);
    return resultsWritten(out, err) ? 0 : kExitFailed;
}

}  // namespace arena
