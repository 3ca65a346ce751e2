/*
 * Derives what identifies each game from the plan alone. The constructor reduces the plan to a
 * text per player and either a seed or a list of map files; the lookups combine these with a map
 * number and two player indexes, and change nothing. An object of no plan has neither seed nor
 * files, so its lookups must not be called.
 */
#include "arena/plan/game_identities.h"

#include "arena/plan/run_plan.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QString>

namespace arena {

GameIdentities::GameIdentities(const RunPlan &plan) : play(playObject(plan)) {
    for (const RunPlan::Player &player : plan.players) {
        const QJsonArray seat{QString::fromStdString(player.name),
                              QString::fromStdString(player.command)};
        seats.push_back(QJsonDocument(seat).toJson(QJsonDocument::Compact).toStdString());
        names.push_back(player.name);
    }
    if (plan.maps.empty()) {
        // Set only without map files: its presence is what the lookups go by to choose between the
        // two.
        seed = plan.seed;
        return;
    }
    for (const RunPlan::MapFile &map : plan.maps)
        files.push_back(QJsonObject{{"map_file", QString::fromStdString(map.file)},
                                    {"sha256", QString::fromStdString(map.sha256)}});
    // A file given twice is played twice as often: its uses are counted over
    // the whole list.
    const std::size_t count = files.size();
    // For files A, B, A the uses are 2, 1, 2 and the uses before 0, 0, 1.
    fileUses.assign(count, 0);
    usesBefore.assign(count, 0);
    for (std::size_t i = 0; i < count; ++i)
        for (std::size_t j = 0; j < count; ++j)
            if (files[i] == files[j]) {
                ++fileUses[i];
                if (j < i)
                    ++usesBefore[i];
            }
}

GameKey GameIdentities::gameKey(int map, int first, int second) const {
    QJsonObject where;
    if (seed) {
        where["seed"] = static_cast<double>(static_cast<std::uint32_t>(*seed + map));
    } else {
        const std::size_t file = static_cast<std::size_t>(map) % files.size();
        where = files[file];
        // With files A, B, A, map 5 is file 2 in round 1: use 1 * 2 + 1 = 3, the fourth game on A
        // counted from 0.
        const long long round = map / static_cast<long long>(files.size());
        where["use"] = static_cast<double>(round * fileUses[file] + usesBefore[file]);
    }
    return pairGameKey("pair", where, seats[static_cast<std::size_t>(first)],
                       seats[static_cast<std::size_t>(second)], play);
}

GameFace GameIdentities::face(int map, int first, int second) const {
    GameFace face;
    // The map must be picked just as in gameKey, since a game's face is checked against its key.
    if (seed)
        face.seed = static_cast<std::uint32_t>(*seed + map);
    else
        face.mapFile = files[static_cast<std::size_t>(map) % files.size()]["map_file"]
                           .toString()
                           .toStdString();
    face.seats[0] = names[static_cast<std::size_t>(first)];
    face.seats[1] = names[static_cast<std::size_t>(second)];
    return face;
}

std::string GameIdentities::gameId(int map, int first, int second) const {
    return idText(gameKey(map, first, second));
}

}  // namespace arena
