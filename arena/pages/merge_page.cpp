#include "arena/pages/merge_page.h"

#include "arena/pages/game_folder.h"
#include "arena/pages/index_page.h"
#include "arena/pages/run_page.h"
#include "arena/results/game_identity.h"
#include "arena/results/game_result.h"
#include "arena/results/result_lines.h"

#include <QJsonArray>
#include <QString>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <unordered_set>

namespace arena {

bool writeMergePage(const std::string &dir, const std::vector<std::string> &files,
                    const QJsonObject &summary, std::string title, std::string *error) {
    IndexPage page(dir);
    // Each game links to the folder that holds its record, whatever number
    // the run that played it gave it: a season's runs number their games
    // anew as entrants arrive.
    const std::unordered_map<std::string, int> records = recordsById(dir);
    // Each game once, known by its identity as the merge knows it: the merge
    // has found every copy of one game alike but for its move times.
    std::unordered_set<GameKey, GameKeyHash> listed;
    std::string started;
    for (const std::string &path : files) {
        std::ifstream file(path, std::ios::binary);
        ResultLines lines(file, path);
        for (ResultLines::Read got; (got = lines.next()) != ResultLines::Read::End;) {
            if (got == ResultLines::Read::Summary) {
                // When the earliest of the runs merged started. Times of one
                // zone compare as text; the first one read stands for others.
                const std::string at = lines.summary()["started"].toString().toStdString();
                if (!at.empty() && (started.empty() || at < started))
                    started = at;
                continue;
            }
            if (got == ResultLines::Read::Cut)
                continue;  // a cut last line that the merge left out
            if (got != ResultLines::Read::Game) {
                *error = "cannot read '" + path + "' again for the page";
                return false;
            }
            const GameResult &game = lines.game();
            if (!listed.insert(gameKeyOf(game)).second)
                continue;
            QJsonObject object = gameObject(game);
            const auto record = records.find(game.id);
            std::error_code missing;
            if (record != records.end())
                object["game"] = record->second;
            else if (!game.id.empty() ||
                     !std::filesystem::exists(
                         dir + "/" + gameFolderName(game.index) + "/replay.html", missing))
                object["has_page"] = false;  // lines of earlier arenas have no id to look for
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
