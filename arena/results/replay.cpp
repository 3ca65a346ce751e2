#include "replay.h"

#include "exchange_files.h"
#include "game_result.h"
#include "move_times.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <sstream>

namespace arena {

namespace {

QJsonValue outObject(const tincta::TurnReport &turn, int team) {
    QJsonObject out;
    out["team"] = team;
    out["reason"] = tincta::verdictName(turn.out[team]);
    if (turn.out[team] == Verdict::BadColour || turn.out[team] == Verdict::CornerColour)
        out["value"] = turn.move.colour;
    return out;
}

QJsonObject turnObject(const tincta::TurnReport &turn) {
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
    }
    object["scores"] = QJsonArray{turn.scores.first, turn.scores.second};
    QJsonArray out;
    for (int team = 0; team < 2; ++team)
        if (turn.out[team] != Verdict::None)
            out.append(outObject(turn, team));
    object["out"] = out;
    return object;
}

}  // namespace

std::string replayJson(const tincta::Field &start, const GameRecord &game) {
    QJsonObject replay;
    replay["format"] = "arena-replay";
    replay["version"] = 1;

    QJsonArray rows;
    std::istringstream text(tincta::fieldToText(start));
    for (std::string row; std::getline(text, row);)
        rows.append(QString::fromStdString(row));
    replay["field"] = rows;

    QJsonArray turns;
    for (const tincta::TurnReport &turn : game.turns)
        turns.append(turnObject(turn));
    replay["turns"] = turns;
    replay["result"] = gameObject(game.result);
    return QJsonDocument(replay).toJson(QJsonDocument::Indented).toStdString();
}

}  // namespace arena
