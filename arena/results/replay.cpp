#include "arena/results/replay.h"

#include "arena/results/game_result.h"
#include "arena/results/move_times.h"
#include "referee/players/exchange_files.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <sstream>

namespace arena {

namespace {

QJsonValue outObject(const tincta::TurnReport &turn, int team, const GameResult &result) {
    QJsonObject out;
    out["team"] = team;
    out["reason"] = tincta::verdictName(turn.out[team]);
    if (turn.out[team] == Verdict::BadColour || turn.out[team] == Verdict::CornerColour)
        out["value"] = turn.move.colour;
    const TeamResult &own = result.teams[team];
    if (own.outTurn == turn.turn && !own.outWords.empty())
        out["words"] = QString::fromStdString(own.outWords);
    return out;
}

QJsonObject turnObject(const tincta::TurnReport &turn, const std::string &error,
                       const GameResult &result) {
    QJsonObject object;
    object["turn"] = turn.turn;
    object["team"] = turn.team;
    object["played"] = turn.played;
    if (turn.played) {
        const tincta::MoveRecord &move = turn.move;
        object["colour"] = move.colour;
        object["ms"] = move.wallMs.value_or(0.0);
        if (move.cpuMs.value_or(0.0) > 0.0)
            object["cpu_ms"] = wholeMicroseconds(*move.cpuMs);
        if (move.signal != 0)
            object["signal"] = QString::fromStdString(signalName(move.signal));
        if (move.exitStatus)
            object["exit_status"] = *move.exitStatus;
        if (move.outputBytes > 0)
            object["output_bytes"] = static_cast<double>(move.outputBytes);
        if (!error.empty())
            object["stderr"] = QString::fromStdString(error);
    }
    object["scores"] = QJsonArray{turn.scores.first, turn.scores.second};
    QJsonArray out;
    for (int team = 0; team < 2; ++team)
        if (turn.out[team] != Verdict::None)
            out.append(outObject(turn, team, result));
    object["out"] = out;
    return object;
}

}  // namespace

QJsonObject replayObject(const tincta::Field &start, const GameRecord &game) {
    QJsonObject replay;
    replay["format"] = "arena-replay";
    replay["version"] = 1;

    QJsonArray rows;
    std::istringstream text(tincta::fieldToText(start));
    for (std::string row; std::getline(text, row);)
        rows.append(QString::fromStdString(row));
    replay["field"] = rows;

    QJsonArray turns;
    for (std::size_t k = 0; k < game.turns.size(); ++k)
        turns.append(
            turnObject(game.turns[k], k < game.errors.size() ? game.errors[k] : "", game.result));
    replay["turns"] = turns;
    replay["result"] = gameObject(game.result);
    return replay;
}

std::string replayText(const QJsonObject &replay) {
    return QJsonDocument(replay).toJson(QJsonDocument::Indented).toStdString();
}

std::string replayJson(const tincta::Field &start, const GameRecord &game) {
    return replayText(replayObject(start, game));
}

}  // namespace arena
