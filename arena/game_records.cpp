/*
 * Turns a played game into a folder's records: the starting field as text, the replay as JSON, and
 * a page built around that JSON. replayJson does the conversion in memory and writeGameRecords
 * does the writing. The replay is built once and the same string goes to both the JSON file and
 * the page, so the two hold the same game. No state is kept between calls.
 */
#include "game_records.h"

#include "exchange_files.h"
#include "move_times.h"
#include "play_game.h"
#include "replay_page.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <fstream>
#include <sstream>

namespace arena {

namespace {

bool writeFile(const std::string &path, const std::string &text) {
    std::ofstream file(path, std::ios::out | std::ios::trunc);
    file << text;
    // Closing flushes the buffer, so a late write error, such as a full disk, shows in the stream
    // state tested next. A failed open leaves that state bad too.
    file.close();
    return static_cast<bool>(file);
}

QJsonValue outObject(const TurnRecord &turn, int team) {
    QJsonObject out;
    out["team"] = team;
    out["reason"] = verdictName(turn.out[team]);
    // Only these two verdicts carry the colour; for the others "value" is absent, so a reader must
    // check for the key.
    if (turn.out[team] == Verdict::BadColour || turn.out[team] == Verdict::CornerColour)
        out["value"] = turn.colour;
    return out;
}

}  // namespace

std::string replayJson(const tincta::Field &start, const PlayedGame &game) {
    QJsonObject replay;
    replay["format"] = "arena-replay";
    replay["version"] = 1;

    QJsonArray rows;
    std::istringstream text(tincta::fieldToText(start));
    // A closing newline adds no empty row: "ab\ncd\n" gives two rows.
    for (std::string row; std::getline(text, row);)
        rows.append(QString::fromStdString(row));
    replay["field"] = rows;

    QJsonArray turns;
    for (const TurnRecord &turn : game.turns) {
        QJsonObject object;
        object["turn"] = turn.turn;
        object["team"] = turn.team;
        object["played"] = turn.played;
        if (turn.played) {
            object["colour"] = turn.colour;
            object["ms"] = turn.ms;
            if (turn.cpuMs > 0.0)
                object["cpu_ms"] = wholeMicroseconds(turn.cpuMs);
            if (turn.signal != 0)
                object["signal"] = QString::fromStdString(signalName(turn.signal));
        }
        object["scores"] = QJsonArray{turn.scores[0], turn.scores[1]};
        QJsonArray out;
        // Both teams are checked, whichever one had the turn, so "out" holds zero, one or two
        // entries and is written even when empty.
        for (int team = 0; team < 2; ++team)
            if (turn.out[team] != Verdict::None)
                out.append(outObject(turn, team));
        object["out"] = out;
        turns.append(object);
    }
    replay["turns"] = turns;
    replay["result"] = gameObject(game.result);
    return QJsonDocument(replay).toJson(QJsonDocument::Indented).toStdString();
}

bool writeGameRecords(const std::string &dir, const tincta::Field &start, const PlayedGame &game) {
    // Each result is stored before they are combined, so one failed write does not keep the other
    // files from being tried.
    const bool map = writeFile(dir + "/map.txt", tincta::fieldToText(start));
    const std::string replay = replayJson(start, game);
    const bool json = writeFile(dir + "/replay.json", replay);
    const bool page = writeFile(dir + "/replay.html", replayPage(replay));
    return map && json && page;
}

}  // namespace arena
