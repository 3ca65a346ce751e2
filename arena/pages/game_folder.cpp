#include "game_folder.h"

#include "exchange_files.h"
#include "game_result.h"
#include "replay.h"
#include "replay_page.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <filesystem>
#include <fstream>

namespace arena {

namespace {

bool writeFile(const std::string &path, const std::string &text, std::string *error) {
    std::ofstream file(path, std::ios::out | std::ios::trunc);
    file << text;
    file.close();
    if (!file)
        *error = "cannot write '" + path + "'";
    return static_cast<bool>(file);
}

// The page's links, relative to its own folder.
std::string linksJson(const std::string &dir, const GameLinks &links) {
    QJsonObject object;
    object["index"] = "../index.html";
    object["replay"] = "replay.json";
    const auto neighbour = [&object](const char *key, int game) {
        if (game < 0)
            return;
        object[key] = QString::fromStdString("../" + gameFolderName(game) + "/replay.html");
        object[QString(key) + "_game"] = game;
    };
    neighbour("previous", links.previous);
    neighbour("next", links.next);
    QJsonArray logs;
    for (int team = 0; team < 2; ++team) {
        const std::string name = "team" + std::to_string(team) + ".stderr";
        std::error_code error;
        logs.append(std::filesystem::exists(dir + "/" + name, error) ? QJsonValue(name.c_str())
                                                                     : QJsonValue());
    }
    object["stderr"] = logs;
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

}  // namespace

bool writeGameFolder(const std::string &dir, const tincta::Field &start, const GameRecord &game,
                     const GameLinks &links, std::string *error) {
    const std::string replay = replayJson(start, game);
    // Each file is tried, so that one that cannot be written costs no other.
    const bool map = writeFile(dir + "/map.txt", tincta::fieldToText(start), error);
    const bool json = writeFile(dir + "/replay.json", replay, error);
    const bool page =
        writeFile(dir + "/replay.html", replayPage(replay, linksJson(dir, links)), error);
    return map && json && page;
}

}  // namespace arena
