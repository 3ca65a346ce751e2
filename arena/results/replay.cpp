/*
 * Writes a played game as a JSON replay and reads its field and moves back. Writing goes turn by
 * turn, with the captured error text and notes joined to each turn by index. Reading starts from
 * the field; each turn is then first turned into a move against the current field and afterwards
 * played onto it, so the two steps must alternate in turn order. Reading trusts no value's type or
 * range: what does not fit gives nothing or a move without effect.
 */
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

// The colour is given only for the two verdicts that are about a colour. The words come from the
// game's result, which holds one set per team, so they are added only when the team went out on
// this very turn.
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

// The notes and marks of a program's turn, beside its standard error.
void addNotes(const TurnNotes &notes, QJsonObject &object) {
    if (!notes.notes.empty()) {
        QJsonArray texts;
        for (const std::string &note : notes.notes)
            texts.append(QString::fromStdString(note));
        object["notes"] = texts;
    }
    if (!notes.marks.empty()) {
        QJsonArray cells;
        // Each mark becomes a pair, row first: row 3, column 7 is written as [3, 7].
        for (const auto &[row, column] : notes.marks)
            cells.append(QJsonArray{row, column});
        object["marks"] = cells;
    }
    if (notes.leftOut > 0)
        object["notes_left_out"] = notes.leftOut;
}

// Keys that have nothing to tell are left out, so a reader must take a missing one as zero or
// empty. A turn that was not played still has its scores and its "out" list, but no colour or
// time.
QJsonObject turnObject(const tincta::TurnReport &turn, const std::string &error,
                       const TurnNotes &notes, const GameResult &result) {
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
        // Written as a double because JSON numbers are doubles in Qt; whole byte counts are exact
        // up to 2^53.
        if (move.outputBytes > 0)
            object["output_bytes"] = static_cast<double>(move.outputBytes);
        if (!error.empty())
            object["stderr"] = QString::fromStdString(error);
        addNotes(notes, object);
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

    replay["field"] = replayRows(start);

    QJsonArray turns;
    // `errors` and `notes` may be shorter than `turns`; turns beyond their end are written as if
    // they had none.
    for (std::size_t k = 0; k < game.turns.size(); ++k)
        turns.append(turnObject(game.turns[k], k < game.errors.size() ? game.errors[k] : "",
                                k < game.notes.size() ? game.notes[k] : TurnNotes{}, game.result));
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

QJsonArray replayRows(const tincta::Field &field) {
    QJsonArray rows;
    std::istringstream text(tincta::fieldToText(field));
    for (std::string row; std::getline(text, row);)
        rows.append(QString::fromStdString(row));
    return rows;
}

// The inverse of replayRows. Both dimensions are checked before a cell is read, and one bad cell
// rejects the whole field. digitValue gives -1 for a character that is no digit, so the range
// check catches that too.
std::optional<tincta::Field> replayField(const QJsonObject &replay) {
    const QJsonArray rows = replay["field"].toArray();
    if (rows.size() != tincta::kRows)
        return std::nullopt;
    tincta::Field field = tincta::emptyField();
    for (int row = 0; row < tincta::kRows; ++row) {
        const QString cells = rows[row].toString();
        if (cells.size() != tincta::kColumns)
            return std::nullopt;
        for (int column = 0; column < tincta::kColumns; ++column) {
            const int colour = cells[column].digitValue();
            if (colour < 1 || colour > tincta::kColours)
                return std::nullopt;
            field[row][column] = colour;
        }
    }
    return field;
}

// `field` must be the field just before this turn. With 3 in the top-left corner and 5 in the
// bottom-right one, naming 3, 5 or 7 gives colour 0, and naming 2 gives 2. A missing or fractional
// colour reads as -1 and gives 0 as well; only a bad team or `played` gives nothing.
std::optional<ReplayMove> replayMove(const QJsonObject &turn, const tincta::Field &field) {
    const int team = turn["team"].toInt(-1);
    if ((team != 0 && team != 1) || !turn["played"].isBool())
        return std::nullopt;
    ReplayMove move;
    move.team = team;
    const int colour = turn["colour"].toInt(-1);
    if (turn["played"].toBool() && turn["colour"].isDouble() && colour >= 1 &&
        colour <= tincta::kColours && colour != field[0][0] &&
        colour != field[tincta::kRows - 1][tincta::kColumns - 1])
        move.colour = colour;
    return move;
}

void playReplayMove(const ReplayMove &move, tincta::Field &field) {
    // Colour 0 must not reach recolour, as it stands for no change and is no colour of the field.
    // Team 0's region is entered at the top-left corner, team 1's at the bottom-right.
    if (move.colour != 0)
        tincta::recolour(field, move.colour, -1, move.team == 0 ? 0 : tincta::kRows - 1,
                         move.team == 0 ? 0 : tincta::kColumns - 1);
}

}  // namespace arena
