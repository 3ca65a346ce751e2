#include "merge.h"

#include "game_result.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QString>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>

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

}  // namespace

std::string ResultsMerge::place(std::uint32_t file, std::uint32_t line) const {
    return paths[file] + ":" + std::to_string(line);
}

std::optional<QJsonObject> ResultsMerge::sharedSettings() const {
    if (settingsDiffer || !anySettings)
        return std::nullopt;
    return settings;
}

// Shards of one tournament differ in their shard and perhaps their jobs.
void ResultsMerge::noteSummary(const std::string &line) {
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

bool ResultsMerge::read(const std::string &path, std::ostream &notes, std::string *error) {
    std::error_code failure;
    if (std::filesystem::is_directory(path, failure)) {
        *error = "'" + path + "' is a directory; --merge reads files of JSON lines";
        return false;
    }
    std::ifstream file(path);
    if (!file) {
        *error = "cannot open '" + path + "'";
        return false;
    }
    paths.push_back(path);
    const std::uint32_t fileIndex = static_cast<std::uint32_t>(paths.size() - 1);
    std::uint32_t number = 0;
    for (std::string line; std::getline(file, line);) {
        ++number;
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        std::string problem;
        const std::optional<GameResult> game = parseGameLine(line, &problem);
        if (game) {
            if (!add(*game, number, error))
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
            *error = place(fileIndex, number) + ": " + problem;
            return false;
        }
        if (!skipCut) {
            *error = place(fileIndex, number) +
                     ": cut short (the run that wrote it did not finish?); give --skip-cut to "
                     "leave such lines out";
            return false;
        }
        notes << "arena: " << place(fileIndex, number) << ": cut short; left out\n";
    }
    if (file.bad()) {
        *error = "cannot read '" + path + "'";
        return false;
    }
    return true;
}

bool ResultsMerge::add(const GameResult &game, std::uint32_t line, std::string *error) {
    const std::uint32_t fileIndex = static_cast<std::uint32_t>(paths.size() - 1);
    // The line written anew from what was read, so that spacing or the
    // order of keys do not make two equal games differ.
    const std::uint64_t content = hashOf(gameLine(game));
    const auto [entry, added] =
        seen.try_emplace(hashOf(keyOf(game)), Seen{content, fileIndex, line});
    if (added) {
        merged.add(game);
        return true;
    }
    if (entry->second.content == content)
        return true;
    *error = place(fileIndex, line) + ": game " + std::to_string(game.index) +
             " differs from the same game at " + place(entry->second.file, entry->second.line) +
             "; were the runs given different players, maps or limits?";
    return false;
}

}  // namespace arena
