#include "game_result.h"

#include "game_identity.h"
#include "terminal_text.h"

#include <cstring>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <cmath>
#include <cstdio>
#include <limits>

namespace arena {

namespace {

QString text(const std::string &s) {
    return QString::fromStdString(s);
}

QJsonObject teamObject(const TeamResult &team) {
    QJsonObject object;
    object["player"] = text(team.player);
    object["player_index"] = team.playerIndex;
    object["score"] = team.score;
    object["out_turn"] = team.outTurn;
    object["out_reason"] = tincta::verdictName(team.verdict);
    if (team.value)
        object["out_value"] = *team.value;
    QJsonArray times;
    for (double ms : team.moveMs)
        times.append(ms);
    object["moves"] = static_cast<int>(team.moveMs.size());
    object["move_ms"] = times;
    if (!team.cpuMs.empty()) {
        QJsonArray cpu;
        for (double ms : team.cpuMs)
            cpu.append(ms);
        object["cpu_ms"] = cpu;
    }
    if (!team.signal.empty())
        object["signal"] = text(team.signal);
    if (team.exitStatus)
        object["exit_status"] = *team.exitStatus;
    if (team.outputBytes > 0)
        object["output_bytes"] = static_cast<double>(team.outputBytes);
    if (!team.outWords.empty())
        object["out_words"] = text(team.outWords);
    if (!team.stderrTail.empty())
        object["stderr_tail"] = text(team.stderrTail);
    return object;
}

bool isInt(const QJsonValue &value) {
    return value.isDouble() && value.toDouble() == std::floor(value.toDouble());
}

bool readTeam(const QJsonValue &value, TeamResult &team, std::string *error) {
    const QJsonObject object = value.toObject();
    const QJsonValue reason = object["out_reason"];
    const auto verdict = tincta::verdictFromName(reason.toString().toStdString());
    if (!value.isObject() || !object["player"].isString() || !isInt(object["player_index"]) ||
        !isInt(object["score"]) || !isInt(object["out_turn"]) || !verdict ||
        !object["move_ms"].isArray()) {
        *error = "a team of the game line lacks a field or has one of the wrong type";
        return false;
    }
    team.player = object["player"].toString().toStdString();
    team.playerIndex = object["player_index"].toInt();
    team.score = object["score"].toInt();
    team.outTurn = object["out_turn"].toInt();
    team.verdict = *verdict;
    if (isInt(object["out_value"]))
        team.value = object["out_value"].toInt();
    for (const QJsonValue &ms : object["move_ms"].toArray()) {
        if (!ms.isDouble()) {
            *error = "a move time of the game line is not a number";
            return false;
        }
        team.moveMs.push_back(ms.toDouble());
    }
    for (const QJsonValue &ms : object["cpu_ms"].toArray()) {
        if (!ms.isDouble()) {
            *error = "a CPU time of the game line is not a number";
            return false;
        }
        team.cpuMs.push_back(ms.toDouble());
    }
    if (object["signal"].isString())
        team.signal = object["signal"].toString().toStdString();
    if (isInt(object["exit_status"]))
        team.exitStatus = object["exit_status"].toInt();
    if (isInt(object["output_bytes"]))
        team.outputBytes = static_cast<long long>(object["output_bytes"].toDouble());
    team.outWords = object["out_words"].toString().toStdString();
    team.stderrTail = object["stderr_tail"].toString().toStdString();
    return true;
}

}  // namespace

// A number outside the range of a 32-bit unsigned integer has no such
// value: converting it would be undefined.
bool isSeed(const QJsonValue &value) {
    return isInt(value) && value.toDouble() >= 0 &&
           value.toDouble() <= std::numeric_limits<std::uint32_t>::max();
}

std::string gameFolderName(int index) {
    char name[32];
    std::snprintf(name, sizeof name, "game-%06d", index);
    return name;
}

int GameResult::winner() const {
    if (teams[0].score == teams[1].score)
        return -1;
    return teams[0].score > teams[1].score ? 0 : 1;
}

QJsonObject gameObject(const GameResult &game) {
    QJsonObject object;
    object["type"] = "game";
    if (!game.id.empty())
        object["id"] = text(game.id);
    object["game"] = game.index;
    object["map"] = game.map;
    if (game.seed)
        object["seed"] = static_cast<double>(*game.seed);
    else
        object["map_file"] = text(game.mapFile);
    object["turns"] = game.turns;
    object["scores"] = QJsonArray{game.teams[0].score, game.teams[1].score};
    const int winner = game.winner();
    object["winner_team"] = winner < 0 ? QJsonValue() : QJsonValue(winner);
    object["winner"] = winner < 0 ? QJsonValue() : QJsonValue(text(game.teams[winner].player));
    object["teams"] = QJsonArray{teamObject(game.teams[0]), teamObject(game.teams[1])};
    return object;
}

std::string gameLine(const GameResult &game) {
    return terminalSafeJson(
        QJsonDocument(gameObject(game)).toJson(QJsonDocument::Compact).toStdString());
}

std::optional<GameResult> parseGameLine(const std::string &line, std::string *error) {
    error->clear();
    QJsonParseError parseError;
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromStdString(line), &parseError);
    if (!document.isObject()) {
        *error = "not a JSON object";
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    const QString type = object["type"].toString();
    if (type == QLatin1String("summary"))
        return std::nullopt;
    const QJsonArray teams = object["teams"].toArray();
    if (type != QLatin1String("game") || !isInt(object["game"]) || !isInt(object["map"]) ||
        !isInt(object["turns"]) || teams.size() != 2) {
        *error = "not a game line of the arena";
        return std::nullopt;
    }
    if (object["seed"].isDouble() && !isSeed(object["seed"])) {
        *error = "the seed of the game line is not a whole number from 0 to 4294967295";
        return std::nullopt;
    }
    GameResult game;
    if (object.contains("id")) {
        game.id = object["id"].toString().toStdString();
        if (!keyOfId(game.id)) {
            *error = "the id of the game line is not 32 hexadecimal digits";
            return std::nullopt;
        }
    }
    game.index = object["game"].toInt();
    game.map = object["map"].toInt();
    game.turns = object["turns"].toInt();
    if (isInt(object["seed"]))
        game.seed = static_cast<std::uint32_t>(object["seed"].toDouble());
    else
        game.mapFile = object["map_file"].toString().toStdString();
    for (int team = 0; team < 2; ++team)
        if (!readTeam(teams[team], game.teams[team], error))
            return std::nullopt;
    return game;
}

}  // namespace arena
