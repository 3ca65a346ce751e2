/*
 * Takes one turn out of a recorded game, with the field as its mover saw it, and writes the keys
 * that let a turn be run again. To find the field it plays all earlier turns onto the starting
 * field by the replay's own rules, then rotates the result for team 1. What the game cannot do
 * without is checked and ends in an error text; seats and settings are optional and are left empty
 * when absent.
 */
#include "arena/results/recorded_turn.h"

#include "arena/results/replay.h"
#include "referee/core/verdict.h"

#include <QJsonArray>
#include <QString>

namespace arena {

namespace {

QJsonArray texts(const std::vector<std::string> &items) {
    QJsonArray array;
    for (const std::string &item : items)
        array.append(QString::fromStdString(item));
    return array;
}

// A seat counts only when both its name and its command are strings. A missing "shown" reads as an
// empty list, which matches rerunKeys leaving the key out when there are no paths.
std::optional<RecordedSeat> seatOf(const QJsonValue &value) {
    const QJsonObject seat = value.toObject();
    if (!seat["player"].isString() || !seat["command"].isString())
        return std::nullopt;
    RecordedSeat recorded;
    recorded.player = seat["player"].toString().toStdString();
    recorded.command = seat["command"].toString().toStdString();
    for (const QJsonValue &path : seat["shown"].toArray())
        recorded.shown.push_back(path.toString().toStdString());
    return recorded;
}

// The verdict of the move itself, when the mover went out by it: one of
// the player's own, not one that ends a game for both teams.
void judgedMove(const QJsonObject &turn, RecordedTurn &recorded) {
    // One turn can put out both teams, so the entry must be the mover's own. A reason that
    // verdictFromName does not know is passed over and leaves the verdict empty.
    for (const QJsonValue &value : turn["out"].toArray()) {
        const QJsonObject out = value.toObject();
        const std::string reason = out["reason"].toString().toStdString();
        const std::optional<tincta::Verdict> verdict = tincta::verdictFromName(reason);
        if (out["team"].toInt(-1) == recorded.team && verdict && tincta::isPlayersOwn(*verdict)) {
            recorded.verdict = reason;
            recorded.words = out["words"].toString().toStdString();
        }
    }
}

// " went out at turn #12 (timed-out)", of `team` before turn `turn`.
std::string outSince(const QJsonArray &turns, int team, int turn) {
    // Looks only at turns before `turn` and takes the first that lists the team; the index in the
    // array is the number that is printed.
    for (int k = 0; k < turn; ++k)
        for (const QJsonValue &value : turns[k].toObject()["out"].toArray()) {
            const QJsonObject out = value.toObject();
            if (out["team"].toInt(-1) == team)
                return " went out at turn #" + std::to_string(k) + " (" +
                       out["reason"].toString().toStdString() + ")";
        }
    return " was out";
}

}  // namespace

QJsonObject rerunKeys(const RecordedSeat seats[2], const QJsonObject &play) {
    QJsonArray both;
    for (int team = 0; team < 2; ++team) {
        // The place in the array is the team's number: recordedTurn picks a seat by it, so the
        // order must stay.
        QJsonObject seat{{"player", QString::fromStdString(seats[team].player)},
                         {"command", QString::fromStdString(seats[team].command)}};
        if (!seats[team].shown.empty())
            seat["shown"] = texts(seats[team].shown);
        both.append(seat);
    }
    return QJsonObject{{"seats", both}, {"settings", play}};
}

// `error` must not be null, for each failure writes through it. `turn` is an index into the
// "turns" array; the "turn" key inside an entry is not consulted.
std::optional<RecordedTurn> recordedTurn(const QJsonObject &replay, int turn, std::string *error) {
    std::optional<tincta::Field> field = replayField(replay);
    const QJsonArray turns = replay["turns"].toArray();
    if (replay["format"] != QLatin1String("arena-replay") || !field || !replay["turns"].isArray()) {
        *error = "it is no replay of the arena's: it lacks its format, its field or its turns";
        return std::nullopt;
    }
    if (turn < 0 || turn >= turns.size()) {
        *error = turns.isEmpty() ? "its game has no turns"
                                 : "its game has turns #0 to #" + std::to_string(turns.size() - 1) +
                                       ", no turn #" + std::to_string(turn);
        return std::nullopt;
    }
    // Turn 3 is met after turns 0, 1 and 2, so the loop stops short of `turn`. The order matters,
    // as replayMove judges a colour against the corners that the moves before it left.
    for (int k = 0; k < turn; ++k) {
        const std::optional<ReplayMove> move = replayMove(turns[k].toObject(), *field);
        if (!move) {
            *error = "its turn #" + std::to_string(k) + " names no team";
            return std::nullopt;
        }
        playReplayMove(*move, *field);
    }
    const QJsonObject played = turns[turn].toObject();
    RecordedTurn recorded;
    recorded.turn = turn;
    recorded.team = played["team"].toInt(-1);
    if (recorded.team != 0 && recorded.team != 1) {
        *error = "its turn #" + std::to_string(turn) + " names no team";
        return std::nullopt;
    }
    const QJsonArray teams = replay["result"].toObject()["teams"].toArray();
    // Qt gives an undefined value for an index outside an array, so a replay without a result ends
    // up with an empty name here, not an error.
    recorded.player = teams[recorded.team].toObject()["player"].toString().toStdString();
    // A passed turn has no move to show. The message reads, for instance, "team 1 (NAME) went out
    // at turn #12 (timed-out) and did not move at turn #15".
    if (!played["played"].toBool()) {
        *error = "team " + std::to_string(recorded.team) + " (" + recorded.player + ")" +
                 outSince(turns, recorded.team, turn) + " and did not move at turn #" +
                 std::to_string(turn);
        return std::nullopt;
    }
    recorded.colour = played["colour"].toInt(-1);
    if (played["ms"].isDouble())
        recorded.ms = played["ms"].toDouble();
    judgedMove(played, recorded);
    // Copied before the turn's own colour is applied: the view is what the mover was given, not
    // what it made of it.
    recorded.view = *field;
    if (recorded.team == 1)
        tincta::rotateField(recorded.view);
    const QJsonArray seats = replay["seats"].toArray();
    // Any other number of seats is ignored, as it could not be matched to the two teams.
    if (seats.size() == 2)
        recorded.seat = seatOf(seats[recorded.team]);
    if (replay["settings"].isObject())
        recorded.settings = replay["settings"].toObject();
    return recorded;
}

}  // namespace arena
