/*
 * Turns the plan of a run into JSON and back, and compares plans by that form. planObject and
 * playObject write a plan; readPlan and readPlay read it through PlanReader, which refuses keys it
 * does not know, so a key added to the writing side must be added to the reader's lists too.
 * settingsObject puts the plan under "plan" among the settings of a run, and planOfSettings takes
 * it out again. Settings at their defaults are partly left out, and the reader then leaves the
 * fields as they are.
 */
#include "arena/plan/run_plan.h"

#include "arena/results/game_identity.h"
#include "arena/results/game_result.h"
#include "arena/results/version.h"
#include "command_line/command_line.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <climits>
#include <cmath>
#include <initializer_list>

namespace arena {

namespace {

// The largest whole number that a JSON number holds exactly.
constexpr long long kMostExact = 1LL << 53;

QString text(const std::string &value) {
    return QString::fromStdString(value);
}

// The names that --env passes, its values left out: they may be secrets.
QJsonArray environmentNames(const RunPlan &plan) {
    QJsonArray names;
    for (const std::string &name : plan.environment)
        names.append(text(name));
    return names;
}

// Shared by the plan and the settings of a run. The limits go out as doubles, which hold whole
// numbers exactly up to kMostExact, the same bound that the reader sets for them.
QJsonObject sandboxObject(const ProgramLimits &limits) {
    return QJsonObject{{"memory_limit_mib", static_cast<double>(limits.memoryMiB)},
                       {"cpu_limit_s", static_cast<double>(limits.cpuSeconds)},
                       {"file_limit_mib", static_cast<double>(limits.fileMiB)},
                       {"process_limit", static_cast<double>(limits.processes)}};
}

// Reads a plan object, keeping the first reason it is not one.
class PlanReader {
public:
    // The string is the caller's and must be empty at the start, since fail keeps a text that is
    // already there.
    explicit PlanReader(std::string *error) : error(error) {}

    bool read(const QJsonObject &object, RunPlan &plan);
    // Reads the play settings alone, by the same rules as within a whole plan.
    bool readPlay(const QJsonObject &object, RunPlan &plan) { return play(object, plan); }

private:
    // Returns false in every case, so that a check can end with it or join it to a condition by
    // ||.
    bool fail(const std::string &why) {
        if (error->empty())
            *error = why;
        return false;
    }
    // Every key of `object` (`what`) is one of `known`.
    bool onlyKnown(const QJsonObject &object, std::initializer_list<const char *> known,
                   const std::string &what);
    // The whole number `value` from `low` to `high`, into `out`.
    template <typename T>
    bool whole(const QJsonValue &value, long long low, long long high, T &out,
               const std::string &what);
    bool players(const QJsonValue &value, RunPlan &plan);
    bool maps(const QJsonObject &object, RunPlan &plan);
    bool play(const QJsonValue &value, RunPlan &plan);
    bool sandbox(const QJsonValue &value, ProgramLimits &limits);
    bool environment(const QJsonObject &play, RunPlan &plan);
    bool sprt(const QJsonValue &value, RunPlan &plan);

    std::string *error;
};

// Says nothing about keys that are missing, and an empty object passes: callers test for the keys
// they need themselves.
bool PlanReader::onlyKnown(const QJsonObject &object, std::initializer_list<const char *> known,
                           const std::string &what) {
    for (auto key = object.begin(); key != object.end(); ++key) {
        bool found = false;
        for (const char *name : known)
            found = found || key.key() == QLatin1String(name);
        if (!found)
            return fail(what + " holds \"" + key.key().toStdString() +
                        "\", which this arena does not write (a newer one did?)");
    }
    return true;
}

template <typename T>
bool PlanReader::whole(const QJsonValue &value, long long low, long long high, T &out,
                       const std::string &what) {
    const double number = value.toDouble();
    if (!value.isDouble() || number != std::floor(number) || number < static_cast<double>(low) ||
        number > static_cast<double>(high))
        return fail(what + " is not a whole number from " + std::to_string(low) + " to " +
                    std::to_string(high));
    // The conversion comes after the range test, as converting a double that T cannot hold is
    // undefined. On failure `out` keeps its value.
    out = static_cast<T>(number);
    return true;
}

// A value that is missing or no array counts as an empty list and passes here; read refuses it
// afterwards, by its count of players.
bool PlanReader::players(const QJsonValue &value, RunPlan &plan) {
    for (const QJsonValue &entry : value.toArray()) {
        const QJsonObject player = entry.toObject();
        if (!player["player"].isString() || !player["command"].isString())
            return fail("a player of the plan lacks its name or command");
        if (!onlyKnown(player, {"player", "command"}, "a player of the plan"))
            return false;
        plan.players.push_back({player["player"].toString().toStdString(),
                                player["command"].toString().toStdString()});
    }
    return true;
}

// A plan names its maps in one of two ways, by a seed or by files with their digests, and this
// accepts exactly one of them, as planObject writes them.
bool PlanReader::maps(const QJsonObject &object, RunPlan &plan) {
    if (object.contains("seed")) {
        if (!isSeed(object["seed"]))
            return fail("the seed of the plan is not a whole number from 0 to 4294967295");
        plan.seed = static_cast<std::uint32_t>(object["seed"].toDouble());
        // A plan of map files records no seed, and a plan of both is none.
        return !object.contains("maps") || fail("the plan names both a seed and map files");
    }
    // Without a seed the files are required: a missing or empty list skips this loop and is
    // refused after it.
    for (const QJsonValue &value : object["maps"].toArray()) {
        const QJsonObject map = value.toObject();
        if (!map["file"].isString() || !map["sha256"].isString())
            return fail("a map of the plan lacks its file or its digest");
        if (!onlyKnown(map, {"file", "sha256"}, "a map of the plan"))
            return false;
        plan.maps.push_back(
            {map["file"].toString().toStdString(), map["sha256"].toString().toStdString()});
    }
    return !plan.maps.empty() || fail("the plan names neither a seed nor map files");
}

// All four limits are required, because sandboxObject writes all four. A value that is no object
// reads as an empty one and so fails at the first limit.
bool PlanReader::sandbox(const QJsonValue &value, ProgramLimits &limits) {
    const QJsonObject sandbox = value.toObject();
    const std::string of = " of the plan's sandbox";
    return onlyKnown(sandbox,
                     {"memory_limit_mib", "cpu_limit_s", "file_limit_mib", "process_limit"},
                     "the plan's sandbox") &&
           whole(sandbox["memory_limit_mib"], 1, kMostExact, limits.memoryMiB,
                 "the memory_limit_mib" + of) &&
           whole(sandbox["cpu_limit_s"], 1, kMostExact, limits.cpuSeconds,
                 "the cpu_limit_s" + of) &&
           whole(sandbox["file_limit_mib"], 1, kMostExact, limits.fileMiB,
                 "the file_limit_mib" + of) &&
           whole(sandbox["process_limit"], 1, kMostExact, limits.processes,
                 "the process_limit" + of);
}

// Fills in the names and digests but not environmentEntries: the values themselves are not in the
// plan, so a plan read back cannot supply them.
bool PlanReader::environment(const QJsonObject &play, RunPlan &plan) {
    if (play.contains("env")) {
        if (!play["env"].isArray() || play["env"].toArray().isEmpty())
            return fail("the plan's env is not a list of names");
        for (const QJsonValue &name : play["env"].toArray()) {
            if (!name.isString())
                return fail("the plan's env is not a list of names");
            plan.environment.push_back(name.toString().toStdString());
        }
    }
    // Names may come without digests: when no name was given a value, playObject writes "env"
    // alone. An empty list or object is refused, since playObject leaves the key out instead.
    if (!play.contains("env_sha256"))
        return true;
    const QJsonObject digests = play["env_sha256"].toObject();
    if (!play["env_sha256"].isObject() || digests.isEmpty())
        return fail("the plan's env_sha256 is not an object of digests");
    for (auto digest = digests.begin(); digest != digests.end(); ++digest) {
        if (!digest.value().isString())
            return fail("the plan's env_sha256 is not an object of digests");
        plan.environmentDigests[digest.key().toStdString()] =
            digest.value().toString().toStdString();
    }
    return true;
}

// Writes straight into plan.limits as it goes, so a failure halfway leaves the earlier values
// changed. Both time limits are required; the other keys are optional.
bool PlanReader::play(const QJsonValue &value, RunPlan &plan) {
    const QJsonObject play = value.toObject();
    ProgramLimits &limits = plan.limits;
    if (!onlyKnown(
            play,
            {"start_limit_ms", "move_limit_ms", "sandbox", "disk_limit_mib", "env", "env_sha256"},
            "the plan's play") ||
        !whole(play["start_limit_ms"], 1, INT_MAX, limits.startLimitMs,
               "the start_limit_ms of the plan") ||
        !whole(play["move_limit_ms"], 1, INT_MAX, limits.moveLimitMs,
               "the move_limit_ms of the plan"))
        return false;
    // The presence of the key is what says that the run was sandboxed. Without it the sandbox
    // limits keep the values they had.
    plan.sandbox = play.contains("sandbox");
    if (plan.sandbox && !sandbox(play["sandbox"], limits))
        return false;
    // Recorded only when it is not the default (runs before it could be
    // set played with the default).
    if (play.contains("disk_limit_mib") && !whole(play["disk_limit_mib"], 1, kMostExact,
                                                  limits.diskMiB, "the disk_limit_mib of the plan"))
        return false;
    return environment(play, plan);
}

bool PlanReader::sprt(const QJsonValue &value, RunPlan &plan) {
    const QJsonObject object = value.toObject();
    if (!onlyKnown(object, {"elo0", "elo1", "alpha", "beta"}, "the plan's sprt"))
        return false;
    // Collected in a local first, so that plan.sprt is set once all four numbers are there and not
    // half filled.
    SprtSettings sprt;
    // Pairs each key with the field it goes to, so that one loop does the check and the copy for
    // all four.
    for (const auto &[key, number] : {std::pair<const char *, double *>{"elo0", &sprt.elo0},
                                      {"elo1", &sprt.elo1},
                                      {"alpha", &sprt.alpha},
                                      {"beta", &sprt.beta}}) {
        if (!object[QLatin1String(key)].isDouble())
            return fail(std::string("the plan's sprt lacks its ") + key);
        *number = object[QLatin1String(key)].toDouble();
    }
    plan.sprt = sprt;
    return true;
}

// Needs a fresh plan, because players, maps and environment names are appended to what it holds.
// The checks stop at the first failure, whose reason is the one reported.
bool PlanReader::read(const QJsonObject &object, RunPlan &plan) {
    if (!onlyKnown(object, {"players", "games", "seed", "maps", "play", "sprt", "shard"},
                   "the plan") ||
        !players(object["players"], plan))
        return false;
    // Tested after the players were read, since it counts them. This is also where a missing
    // player list is caught.
    if (!object["play"].isObject() || plan.players.size() < 2)
        return fail("the plan lacks its players or the settings that change play");
    if (!whole(object["games"], 2, INT_MAX, plan.gamesPerPair, "the games per pair of the plan"))
        return false;
    // A pair's games 2m and 2m + 1 are map m from both seats. With 7 games, map 3 would be played
    // as game 6 from one seat and lack game 7 from the other.
    if (plan.gamesPerPair % 2 != 0)
        return fail("the games per pair of the plan are an odd number, which no arena plans");
    if (!maps(object, plan) || !play(object["play"], plan))
        return false;
    if (object.contains("sprt") && !sprt(object["sprt"], plan))
        return false;
    // Every run records its shard; a plan of all slices, none.
    plan.shard.reset();
    if (object.contains("shard")) {
        // toString gives an empty text for a value that is no string, which readShard refuses for
        // want of a slash.
        plan.shard = readShard(object["shard"].toString().toStdString());
        if (!object["shard"].isString() || !plan.shard)
            return fail("the shard of the plan is not I/N with 1 <= I <= N");
    }
    return true;
}

}  // namespace

// Reads I/N, counted from 1: "2/8" gives index 2 of 8, while "0/8" falls below the lower limit and
// "9/8" has an index above its count. The limit of INT_MAX keeps both numbers within the int
// fields.
std::optional<Shard> readShard(const std::string &text) {
    const std::size_t slash = text.find('/');
    unsigned long long index = 0;
    unsigned long long count = 0;
    if (slash == std::string::npos ||
        !tincta_whole_number(text.substr(0, slash).c_str(), 1, INT_MAX, &index) ||
        !tincta_whole_number(text.substr(slash + 1).c_str(), 1, INT_MAX, &count) || index > count)
        return std::nullopt;
    return Shard{static_cast<int>(index), static_cast<int>(count)};
}

// The form that readShard reads back; the two must change together.
std::string shardText(const Shard &shard) {
    return std::to_string(shard.index) + "/" + std::to_string(shard.count);
}

// Replaces what the plan held, so that the three members match the same entries. From "A=1" and
// "B" the names are A and B, and A alone has a digest.
void passEnvironment(const std::vector<std::string> &entries, RunPlan *plan) {
    plan->environmentEntries = entries;
    plan->environment.clear();
    plan->environmentDigests.clear();
    for (const std::string &entry : entries) {
        // The first "=" ends the name, so "X=a=b" is X with the value "a=b". An entry without one
        // is a name as a whole, since substr up to npos takes all of it.
        const std::size_t equals = entry.find('=');
        const std::string name = entry.substr(0, equals);
        plan->environment.push_back(name);
        // The last of one name holds, as in the programs' environment.
        if (equals == std::string::npos)
            plan->environmentDigests.erase(name);
        else
            plan->environmentDigests[name] = sha256Hex(entry.substr(equals + 1));
    }
}

// Holds what makes two games the same kind of game. Anything added here makes plans differ, so a
// new setting should be written only when it departs from its default, as the disk limit is.
QJsonObject playObject(const RunPlan &plan) {
    // The standard error kept, the jobs and the records change nothing in
    // a game.
    QJsonObject play{{"start_limit_ms", plan.limits.startLimitMs},
                     {"move_limit_ms", plan.limits.moveLimitMs}};
    if (plan.sandbox)
        play["sandbox"] = sandboxObject(plan.limits);
    // A seat's space and the programs' environment: only when they are not
    // the defaults, so that the games of runs made before they could be set
    // stay the same games.
    if (plan.limits.diskMiB != ProgramLimits().diskMiB)
        play["disk_limit_mib"] = static_cast<double>(plan.limits.diskMiB);
    if (!plan.environment.empty())
        play["env"] = environmentNames(plan);
    // A value given on the command line is part of the games, as an
    // argument of a program's is; its digest tells two values apart
    // without showing them. A value passed on from the arena's
    // environment is the machine's, and only its name counts.
    if (!plan.environmentDigests.empty()) {
        QJsonObject digests;
        for (const auto &[name, digest] : plan.environmentDigests)
            digests[text(name)] = text(digest);
        play["env_sha256"] = digests;
    }
    return play;
}

// This form is both what is recorded and what samePlan compares, so a field left out here does not
// count as part of the plan.
QJsonObject planObject(const RunPlan &plan) {
    QJsonObject object;
    QJsonArray players;
    for (const RunPlan::Player &player : plan.players)
        players.append(
            QJsonObject{{"player", text(player.name)}, {"command", text(player.command)}});
    object["players"] = players;
    object["games"] = plan.gamesPerPair;
    // Either the seed or the files, not both, as the reader refuses a plan with both. The seed
    // goes out as a double because the upper half of its 32-bit range does not fit an int.
    if (plan.maps.empty()) {
        object["seed"] = static_cast<double>(plan.seed);
    } else {
        QJsonArray maps;
        for (const RunPlan::MapFile &map : plan.maps)
            maps.append(QJsonObject{{"file", text(map.file)}, {"sha256", text(map.sha256)}});
        object["maps"] = maps;
    }
    object["play"] = playObject(plan);
    if (plan.sprt) {
        const SprtSettings &sprt = *plan.sprt;
        object["sprt"] = QJsonObject{
            {"elo0", sprt.elo0}, {"elo1", sprt.elo1}, {"alpha", sprt.alpha}, {"beta", sprt.beta}};
    }
    // A plan without a shard covers all slices and has no such key.
    if (plan.shard)
        object["shard"] = text(shardText(*plan.shard));
    return object;
}

// A plan that fails halfway is dropped here, so the caller gets a complete one or none, with the
// reason in `error`.
std::optional<RunPlan> readPlan(const QJsonObject &object, std::string *error) {
    error->clear();
    RunPlan plan;
    if (!PlanReader(error).read(object, plan))
        return std::nullopt;
    return plan;
}

// Works on the caller's plan, which may be partly changed when this returns false. Environment
// names are appended and a missing disk limit leaves the old one, so pass a plan whose play
// settings are still at their defaults.
bool readPlay(const QJsonObject &play, RunPlan *plan, std::string *error) {
    error->clear();
    return PlanReader(error).readPlay(play, *plan);
}

// Differences that the JSON leaves out do not count: the limit on standard error, the seed beside
// map files, or sandbox limits without a sandbox. The order of players and maps does count, as
// they are arrays.
bool samePlan(const RunPlan &a, const RunPlan &b) {
    return planObject(a) == planObject(b);
}

// Spreads the settings out at the top level and adds the whole plan beside them. Unlike the plan,
// it holds the jobs and the standard error limit, gives both seed and maps, and writes the disk
// limit even at its default.
QJsonObject settingsObject(const RunPlan &plan, int jobs, const std::string &seatCgroups) {
    // The players and the shard as the plan records them.
    const QJsonObject recorded = planObject(plan);
    QJsonObject object;
    object["version"] = arenaVersion();
    object["players"] = recorded["players"];
    object["seed"] = static_cast<double>(plan.seed);
    QJsonArray maps;
    for (const RunPlan::MapFile &map : plan.maps)
        maps.append(text(map.file));
    object["maps"] = maps;
    object["games"] = plan.gamesPerPair;
    object["start_limit_ms"] = plan.limits.startLimitMs;
    object["move_limit_ms"] = plan.limits.moveLimitMs;
    object["stderr_limit"] = static_cast<double>(plan.limits.stderrLimit);
    object["jobs"] = jobs;
    // `recorded` is const, so looking up a shard that the plan lacks gives an undefined value and
    // does not add a null entry to the plan stored below.
    object["shard"] = recorded["shard"];
    object["disk_limit_mib"] = static_cast<double>(plan.limits.diskMiB);
    if (!plan.environment.empty())
        object["env"] = environmentNames(plan);
    if (plan.sandbox) {
        // A copy of its own: the extra key below must stay out of the plan's sandbox, where the
        // reader would refuse it as unknown.
        QJsonObject sandbox = sandboxObject(plan.limits);
        // How the memory limit held on this machine; another may differ.
        sandbox["memory_limit_per"] = seatCgroups.empty() ? "process" : "seat";
        object["sandbox"] = sandbox;
    }
    object["plan"] = recorded;
    return object;
}

// An empty result has two meanings, told apart by `error`: empty when the settings hold no plan,
// filled when they hold one that cannot be read.
std::optional<RunPlan> planOfSettings(const QJsonObject &settings, std::string *error) {
    error->clear();
    // An earlier arena did not record its plan.
    if (!settings.contains("plan"))
        return std::nullopt;
    if (!settings["plan"].isObject()) {
        *error = "the plan of the summary is not an object";
        return std::nullopt;
    }
    return readPlan(settings["plan"].toObject(), error);
}

// Takes the limit at the top level of the settings, else the one under "runs". When neither holds
// a number the result is 0, the default of toInt.
int moveLimitOf(const QJsonObject &settings) {
    const QJsonValue own = settings["move_limit_ms"];
    const QJsonValue shared = settings["runs"].toObject()["move_limit_ms"];
    return own.isDouble() ? own.toInt() : shared.toInt();
}

}  // namespace arena
