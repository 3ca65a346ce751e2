/*
 * Turns a finished game into one line of JSON and reads such a line back. Writing goes from
 * gameLine through gameObject to teamObject, which leaves out optional keys that have nothing to
 * say. Reading starts in parseGameLine, which checks the shape, seed and id, then hands each team
 * to readTeam; both draw their numbers through Numbers, which keeps the first complaint in the
 * caller's error string. That string doubles as the state of the parse: it has to be empty before
 * a Numbers is used.
 */
#include "arena/results/game_result.h"

#include "arena/results/game_identity.h"
#include "arena/results/terminal_text.h"
#include "referee/core/field.h"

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

// The keys written under a condition are those that readTeam accepts as absent, so a key made
// optional here must be made optional there too. The rest are written even when they hold a
// default, such as an out_turn of -1.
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
    // The count is for readers of the JSON: readTeam does not look at it and takes the number of
    // moves from the length of move_ms.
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
    // Goes out as a double, which is exact up to 2^53, the same bound that readTeam puts on this
    // key.
    if (team.outputBytes > 0)
        object["output_bytes"] = static_cast<double>(team.outputBytes);
    if (!team.outWords.empty())
        object["out_words"] = text(team.outWords);
    if (!team.stderrTail.empty())
        object["stderr_tail"] = text(team.stderrTail);
    return object;
}

// Goes by the value, not by how it was spelled: 3 and 3.0 both pass, 2.5 and the string "3" do
// not. A missing key gives an undefined value, which is no double and fails as well.
bool isInt(const QJsonValue &value) {
    return value.isDouble() && value.toDouble() == std::floor(value.toDouble());
}

constexpr long long kMostInt = std::numeric_limits<int>::max();
// The largest whole number that a JSON number holds exactly.
constexpr long long kMostExact = 1LL << 53;

// Reads the numbers of a game line, each in the range that the arena
// writes, so that a number out of range (a score of 3000000000, 1e300, a
// negative turn) refuses the line rather than being read as 0. The first
// one that is not says so in `error`.
class Numbers {
public:
    explicit Numbers(std::string *error) : error(error) {}

    // The whole number `key` of `object` holds, from `low` to `high`.
    long long whole(const QJsonObject &object, const char *key, long long low, long long high,
                    const std::string &what) {
        const QJsonValue value = object[QLatin1String(key)];
        // The range is tested on the double, before the cast: converting a double such as 1e300
        // that does not fit a long long is undefined behaviour.
        if (isInt(value) && value.toDouble() >= static_cast<double>(low) &&
            value.toDouble() <= static_cast<double>(high))
            return static_cast<long long>(value.toDouble());
        refuse(what + " is not a whole number from " + std::to_string(low) + " to " +
               std::to_string(high));
        // Only a placeholder that keeps the caller going. Its result must not be used until ok()
        // has been asked.
        return low;
    }
    // The same of a key that a line may leave out.
    std::optional<long long> optionalWhole(const QJsonObject &object, const char *key,
                                           long long low, long long high, const std::string &what) {
        // Only absence is excused. A key that is there with a null, a string or a number out of
        // range is refused by whole().
        if (!object.contains(QLatin1String(key)))
            return std::nullopt;
        return whole(object, key, low, high, what);
    }
    // The times of `key`, each a number of milliseconds from 0 to 2^53: a
    // move lasts no longer than its limits, of at most 2^31 - 1 ms each, and
    // takes no more processor time than that on each of its processors.
    std::vector<double> times(const QJsonObject &object, const char *key, const std::string &what) {
        // A missing key, or one that is not an array, reads as an empty array and gives no times
        // without an error. This is how a team without cpu_ms gets through; readTeam checks itself
        // that move_ms is an array.
        std::vector<double> times;
        for (const QJsonValue &ms : object[QLatin1String(key)].toArray()) {
            // Written as !(x >= 0) rather than x < 0 so that a NaN would be refused too, since
            // every comparison with it is false.
            if (!ms.isDouble() || !(ms.toDouble() >= 0) ||
                ms.toDouble() > static_cast<double>(kMostExact)) {
                refuse(what + " is not a number of milliseconds from 0 to " +
                       std::to_string(kMostExact));
                return {};
            }
            times.push_back(ms.toDouble());
        }
        return times;
    }

    // Looks at the shared string, not at a flag of its own, so text left there by anyone counts as
    // a failure. parseGameLine clears it first for that reason.
    bool ok() const { return error->empty(); }

private:
    // Later refusals are dropped, so that the message names the first bad number in the order of
    // reading and not the last.
    void refuse(const std::string &why) {
        if (error->empty())
            *error = why;
    }
    std::string *error;
};

// Fills `team` as it goes, so after a false return it may be half filled; parseGameLine then
// discards the whole game.
bool readTeam(const QJsonValue &value, int index, TeamResult &team, std::string *error) {
    const QJsonObject object = value.toObject();
    const QJsonValue reason = object["out_reason"];
    const auto verdict = tincta::verdictFromName(reason.toString().toStdString());
    if (!value.isObject() || !object["player"].isString() || !verdict ||
        !object["move_ms"].isArray()) {
        *error = "a team of the game line lacks a field or has one of the wrong type";
        return false;
    }
    const std::string of = " of team " + std::to_string(index) + " of the game line";
    Numbers numbers(error);
    team.player = object["player"].toString().toStdString();
    team.playerIndex = static_cast<int>(
        numbers.whole(object, "player_index", 0, kMostInt, "the player_index" + of));
    team.score =
        static_cast<int>(numbers.whole(object, "score", 0, tincta::kCells, "the score" + of));
    team.outTurn =
        static_cast<int>(numbers.whole(object, "out_turn", -1, kMostInt, "the out_turn" + of));
    team.verdict = *verdict;
    // The lower bound works out at -2147483648, the least 32-bit int, so the cast below cannot
    // lose anything.
    if (const auto colour = numbers.optionalWhole(object, "out_value", -kMostInt - 1, kMostInt,
                                                  "the out_value" + of))
        team.value = static_cast<int>(*colour);
    team.moveMs = numbers.times(object, "move_ms", "a move time" + of);
    team.cpuMs = numbers.times(object, "cpu_ms", "a CPU time" + of);
    if (object["signal"].isString())
        team.signal = object["signal"].toString().toStdString();
    if (const auto status =
            numbers.optionalWhole(object, "exit_status", 0, 255, "the exit_status" + of))
        team.exitStatus = static_cast<int>(*status);
    // teamObject leaves the key out when no bytes were counted, hence an absent key reads back as
    // 0.
    team.outputBytes =
        numbers.optionalWhole(object, "output_bytes", 0, kMostExact, "the output_bytes" + of)
            .value_or(0);
    // For this key and the next, toString() gives an empty string when the key is missing or is no
    // string, which matches what teamObject leaves out.
    team.outWords = object["out_words"].toString().toStdString();
    team.stderrTail = object["stderr_tail"].toString().toStdString();
    return numbers.ok();
}

}  // namespace

// A number outside the range of a 32-bit unsigned integer has no such
// value: converting it would be undefined.
bool isSeed(const QJsonValue &value) {
    return isInt(value) && value.toDouble() >= 0 &&
           value.toDouble() <= std::numeric_limits<std::uint32_t>::max();
}

// Pads to at least six digits without cutting longer numbers: 42 gives "game-000042" and 1234567
// gives "game-1234567". Even the longest 32-bit int takes 5 + 11 characters and the terminator,
// well within the buffer.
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

// Holds "scores", "winner_team" and "winner" besides the teams they are derived from.
// parseGameLine ignores these three, and winner() works the result out again from the team scores.
// Both winner keys are null in a draw.
QJsonObject gameObject(const GameResult &game) {
    QJsonObject object;
    object["type"] = "game";
    if (!game.id.empty())
        object["id"] = text(game.id);
    object["game"] = game.index;
    object["map"] = game.map;
    // Exactly one of the two keys is written, and parseGameLine tells the kinds of map apart by
    // whether "seed" holds a whole number.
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

// The compact form has no line breaks between its parts, and JSON escapes those inside strings, so
// that a game stays on one line.
std::string gameLine(const GameResult &game) {
    return terminalSafeJson(
        QJsonDocument(gameObject(game)).toJson(QJsonDocument::Compact).toStdString());
}

std::optional<GameResult> parseGameLine(const std::string &line, std::string *error) {
    error->clear();
    QJsonParseError parseError;
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromStdString(line), &parseError);
    // Text that does not parse gives a null document, so this test catches broken JSON as well as
    // an array at the top.
    if (!document.isObject()) {
        *error = "not a JSON object";
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    const QString type = object["type"].toString();
    // Leaves `error` empty, which is how the caller tells a summary to pass over from a bad line.
    // It has to come before the check of the teams, which would report the summary as an error.
    if (type == QLatin1String("summary"))
        return std::nullopt;
    const QJsonArray teams = object["teams"].toArray();
    if (type != QLatin1String("game") || teams.size() != 2) {
        *error = "not a game line of the arena";
        return std::nullopt;
    }
    // Without this, a seed of 2.5 would fail isInt further down and the game would be taken for
    // one read from a map file, while 4294967296 would reach a cast that is undefined for it.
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
    Numbers numbers(error);
    game.index = static_cast<int>(
        numbers.whole(object, "game", 0, kMostInt, "the game number of the game line"));
    game.map = static_cast<int>(
        numbers.whole(object, "map", 0, kMostInt, "the map number of the game line"));
    game.turns = static_cast<int>(
        numbers.whole(object, "turns", 0, kMostInt, "the number of turns of the game line"));
    // Stops before the placeholders that whole() returns for refused numbers can go any further.
    if (!numbers.ok())
        return std::nullopt;
    // The range needs no second test: a number here has already passed isSeed.
    if (isInt(object["seed"]))
        game.seed = static_cast<std::uint32_t>(object["seed"].toDouble());
    else
        game.mapFile = object["map_file"].toString().toStdString();
    // The position in the array is the team's number, as gameObject wrote it. The first team that
    // fails ends the parse, with its message in `error`.
    for (int team = 0; team < 2; ++team)
        if (!readTeam(teams[team], team, game.teams[team], error))
            return std::nullopt;
    return game;
}

}  // namespace arena
