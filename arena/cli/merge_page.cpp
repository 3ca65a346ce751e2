#include "merge_page.h"

#include "game_result.h"
#include "index_page.h"
#include "run_page.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QString>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unordered_set>

namespace arena {

namespace {

// When the earliest of the runs merged started, from their summaries.
void noteStart(const std::string &line, std::string &earliest) {
    const QJsonObject summary = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
    const std::string started = summary["started"].toString().toStdString();
    // Times of one zone compare as text; the first one read stands for others.
    if (!started.empty() && (earliest.empty() || started < earliest))
        earliest = started;
}

}  // namespace

bool writeMergePage(const std::string &dir, const std::vector<std::string> &files,
                    const QJsonObject &summary, std::string title, std::string *error) {
    IndexPage page(dir);
    // The merge has found every game of one identity alike, so equal lines
    // are one game: a hash of each game as written anew is all it takes.
    std::unordered_set<std::uint64_t> listed;
    std::string started;
    for (const std::string &path : files) {
        std::ifstream file(path);
        for (std::string line; std::getline(file, line);) {
            std::string problem;
            const std::optional<GameResult> game = parseGameLine(line, &problem);
            if (!game) {
                if (problem.empty())
                    noteStart(line, started);
                continue;  // a cut last line that the merge left out
            }
            if (!listed.insert(std::hash<std::string>{}(gameLine(*game))).second)
                continue;
            QJsonObject object = gameObject(*game);
            std::error_code missing;
            if (!std::filesystem::exists(dir + "/" + gameFolderName(game->index) + "/replay.html",
                                         missing))
                object["has_page"] = false;
            if (!page.addGame(object)) {
                *error = "cannot write in '" + dir + "'";
                return false;
            }
        }
    }
    if (title.empty()) {
        std::vector<std::string> names;
        for (const QJsonValue &player : summary["players"].toArray())
            names.push_back(player["player"].toString().toStdString());
        title = "merged: " + defaultTitle(names, isoTime(std::chrono::system_clock::now()));
    }
    if (!page.finish(summary, runObject(title, "merged", started))) {
        *error = "cannot write '" + dir + "/index.html'";
        return false;
    }
    return true;
}

}  // namespace arena
