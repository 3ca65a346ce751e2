#include "merge.h"

#include "game_result.h"
#include "result_lines.h"

#include <filesystem>
#include <fstream>
#include <ostream>

namespace arena {

std::string ResultsMerge::place(std::uint32_t file, std::uint32_t line) const {
    return paths[file] + ":" + std::to_string(line);
}

std::optional<QJsonObject> ResultsMerge::sharedSettings() const {
    if (settingsDiffer || !anySettings)
        return std::nullopt;
    return settings;
}

void ResultsMerge::forEachGame(
    const std::function<void(const GameKey &, const std::string &)> &visit) const {
    for (const auto &[key, where] : seen)
        visit(key, place(where.file, where.line));
}

// Shards of one tournament differ in their shard and perhaps their jobs.
void ResultsMerge::noteSummary(const QJsonObject &head, std::uint32_t line) {
    RunRecord record;
    record.settings = head["settings"].toObject();
    record.plan = record.settings["plan"].toObject();
    record.interrupted = head["interrupted"].toBool();
    record.sprt = head["sprt"].toObject();
    record.place = place(static_cast<std::uint32_t>(paths.size() - 1), line);
    records.push_back(record);

    QJsonObject own = record.settings;
    own.remove("shard");
    own.remove("jobs");
    if (own.contains("plan")) {
        QJsonObject plan = own["plan"].toObject();
        plan.remove("shard");
        own["plan"] = plan;
    }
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
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        *error = "cannot open '" + path + "'";
        return false;
    }
    paths.push_back(path);
    ResultLines lines(file, path);
    for (;;) {
        const ResultLines::Read got = lines.next();
        const std::uint32_t number = static_cast<std::uint32_t>(lines.number());
        switch (got) {
        case ResultLines::Read::Game:
            if (!add(lines.game(), number, error))
                return false;
            break;
        case ResultLines::Read::Summary:
            noteSummary(lines.summary(), number);
            break;
        case ResultLines::Read::End:
            return true;
        case ResultLines::Read::Failed:
            *error = "cannot read '" + path + "'";
            return false;
        case ResultLines::Read::Foreign:
            *error = lines.place() + ": " + lines.why() + "; is this a file of its JSON lines?";
            return false;
        case ResultLines::Read::Cut:
            // A run that was killed leaves its last line unfinished.
            if (!skipCut) {
                *error = lines.place() +
                         ": cut short (the run that wrote it did not finish?); give --skip-cut to "
                         "leave such lines out";
                return false;
            }
            notes << "arena: " << lines.place() << ": cut short; left out\n";
            return true;
        }
    }
}

bool ResultsMerge::add(const GameResult &game, std::uint32_t line, std::string *error) {
    const std::uint32_t fileIndex = static_cast<std::uint32_t>(paths.size() - 1);
    const std::uint64_t outcome = outcomeDigest(game);
    const auto [entry, added] = seen.try_emplace(gameKeyOf(game), Seen{outcome, fileIndex, line});
    if (added) {
        merged.add(game);
        return true;
    }
    if (entry->second.outcome == outcome)
        return true;
    *error = place(fileIndex, line) + ": game " + std::to_string(game.index) +
             " was played differently at " + place(entry->second.file, entry->second.line) +
             " (a program that does not play the same way twice, or runs given different "
             "players, maps or limits?); keep one of the two";
    return false;
}

}  // namespace arena
