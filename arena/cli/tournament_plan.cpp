/*
 * Turns parsed command-line options into a tournament plan, and turns a run's settings into the
 * JSON that its summary records. planTournament reads the map files first, then has namePlayers
 * fill both player lists, because the schedule needs the number of players. It then copies the
 * options into the plan's RunSettings and derives the game identities last, from planObject, which
 * reads nearly all of those settings. settingsObject embeds the same planObject result, so the
 * summary and the identities rest on one description of the games.
 */
#include "tournament_plan.h"

#include "arena_options.h"
#include "player_command.h"
#include "version.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <climits>
#include <filesystem>
#include <map>

namespace arena {

namespace {

// Appends each player to plan.players and plan.settings.players in step, so an index means the
// same player in both. On false the players before the faulty one are already in the plan.
bool namePlayers(const std::vector<std::string> &words, TournamentPlan &plan, std::string &error) {
    const std::string here = std::filesystem::current_path().string();
    error = forgottenQuotes(words, here);
    if (!error.empty())
        return false;
    // `seen` counts repeats of an unnamed word as typed; `names` counts the final names, whether
    // given or generated.
    std::map<std::string, int> seen;
    std::map<std::string, int> names;
    for (const std::string &word : words) {
        const NamedPlayer named = splitPlayerName(word, here);
        PlayerSpec entry;
        if (named.name.empty()) {
            // For "stupid stupid" the counts are 1 and 2, which gives "stupid" and then
            // "stupid#2".
            const int count = ++seen[word];
            entry.name = count == 1 ? word : word + "#" + std::to_string(count);
        } else {
            entry.name = named.name;
        }
        // Two cases end up here: one name given twice, as in A=./x A=./y, and a given name equal
        // to a generated or plain one.
        if (++names[entry.name] > 1) {
            error = "two players are named '" + entry.name +
                    "'; give each its own name as NAME=COMMAND";
            return false;
        }
        if (named.text == "stupid") {
            entry.kind = tincta::kBuiltInPlayer;
        } else {
            entry.kind = tincta::kProgramPlayer;
            // Only the PlayerSpec gets the absolute command; the settings below keep the text as
            // given, so the recorded plan does not carry the absolute form.
            entry.command = absoluteCommand(named.text, here);
            // Checked now, rather than lost as a verdict in every game.
            std::string problem;
            if (!programCanRun(entry.command, &problem)) {
                error = "player '" + entry.name + "': " + problem;
                return false;
            }
        }
        plan.settings.players.push_back({entry.name, named.text});
        plan.players.push_back(entry);
    }
    return true;
}

// The names that --env passes, its values left out: they may be secrets.
QJsonArray environmentNames(const RunSettings &settings) {
    QJsonArray names;
    for (const std::string &name : settings.environment)
        names.append(QString::fromStdString(name));
    return names;
}

// Shared by settingsObject and planObject, so both show the limits under the same keys. JSON
// numbers are doubles here, exact for whole numbers up to 2^53.
QJsonObject sandboxObject(const ProgramLimits &limits) {
    return QJsonObject{{"memory_limit_mib", static_cast<double>(limits.memoryMiB)},
                       {"cpu_limit_s", static_cast<double>(limits.cpuSeconds)},
                       {"file_limit_mib", static_cast<double>(limits.fileMiB)},
                       {"process_limit", static_cast<double>(limits.processes)}};
}

}  // namespace

// Expects a fresh plan and non-null pointers: notes, players, environment names and digests are
// added to what is there, never cleared first. After false the plan may be partly filled.
bool planTournament(const ArenaOptions &options, TournamentPlan *plan, std::string *error) {
    std::vector<GameMap> files;
    for (const std::string &path : options.maps) {
        std::optional<GameMap> map = mapFromFile(path, error);
        if (!map)
            return false;
        // A map with too few cells is accepted and only noted.
        if (map->cells < tincta::kCells)
            plan->notes.push_back("map file '" + path + "' gives " + std::to_string(map->cells) +
                                  " of the field's " + std::to_string(tincta::kCells) +
                                  " cells; the others keep the colours of the random field, as "
                                  "in the referee");
        // Kept in the order of options.maps, since planObject later pairs each path with its
        // digest by index.
        files.push_back(*map);
    }
    // An odd count is rounded up to an even one, 5 to 6, because the schedule below takes half of
    // it.
    int gamesPerPair = options.games + options.games % 2;
    // Without an explicit game count, each map file accounts for two games of a pair: 3 files give
    // 6.
    if (!files.empty() && !options.gamesGiven)
        gamesPerPair = 2 * static_cast<int>(files.size());
    if (!namePlayers(options.players, *plan, *error))
        return false;
    plan->schedule = Schedule(static_cast<int>(plan->players.size()), gamesPerPair / 2,
                              options.shardIndex, options.shardCount);
    // Game numbers are ints in the results.
    if (plan->schedule.wholeSize() > INT_MAX) {
        *error = "the schedule holds " + std::to_string(plan->schedule.wholeSize()) +
                 " games, more than " + std::to_string(INT_MAX) + "; give fewer --games or players";
        return false;
    }
    plan->maps = RunMaps(options.seed, files);

    RunSettings &settings = plan->settings;
    settings.seed = options.seed;
    settings.maps = options.maps;
    // The adjusted count, which may differ from options.games.
    settings.gamesPerPair = gamesPerPair;
    settings.limits = options.limits;
    settings.shardIndex = options.shardIndex;
    settings.shardCount = options.shardCount;
    settings.sandbox = options.sandbox;
    for (const std::string &entry : options.environment) {
        // Splits at the first '=': "A=1=2" gives the name A and the value "1=2". Without one, find
        // returns npos and substr takes the whole entry as the name.
        const std::size_t equals = entry.find('=');
        const std::string name = entry.substr(0, equals);
        // Names are kept once per entry, repeats included, while digests are keyed by name: A=1
        // followed by A=2 lists A twice with the digest of "2", and A=1 followed by a bare A
        // leaves no digest.
        settings.environment.push_back(name);
        // The last of one name holds, as in the programs' environment.
        if (equals == std::string::npos)
            settings.environmentDigests.erase(name);
        else
            settings.environmentDigests[name] = sha256Hex(entry.substr(equals + 1));
    }
    for (const GameMap &map : files)
        settings.mapSha256.push_back(map.sha256);
    if (options.sprt)
        settings.sprt = *options.sprt;
    // Must stay after the assignments above: a setting filled in later would be missing from the
    // plan that the identities are made from.
    std::optional<GameIdentities> identities =
        GameIdentities::fromPlan(planObject(settings), error);
    if (!identities)
        return false;
    plan->identities = std::move(*identities);
    return true;
}

QJsonObject settingsObject(const RunSettings &settings) {
    // The players and the shard as the plan records them.
    const QJsonObject plan = planObject(settings);
    QJsonObject object;
    object["version"] = arenaVersion();
    // Copied from the plan object rather than built again, so the two lists cannot differ.
    object["players"] = plan["players"];
    object["seed"] = static_cast<double>(settings.seed);
    QJsonArray maps;
    for (const std::string &map : settings.maps)
        maps.append(QString::fromStdString(map));
    object["maps"] = maps;
    object["games"] = settings.gamesPerPair;
    object["start_limit_ms"] = settings.limits.startLimitMs;
    object["move_limit_ms"] = settings.limits.moveLimitMs;
    object["stderr_limit"] = static_cast<double>(settings.limits.stderrLimit);
    object["jobs"] = settings.jobs;
    object["shard"] = plan["shard"];
    object["disk_limit_mib"] = static_cast<double>(settings.limits.diskMiB);
    if (!settings.environment.empty())
        object["env"] = environmentNames(settings);
    // The sandbox's limits appear only when it is on; the disk limit above is recorded either way.
    if (settings.sandbox) {
        QJsonObject sandbox = sandboxObject(settings.limits);
        // How the memory limit held on this machine; another may differ.
        sandbox["memory_limit_per"] = settings.seatCgroups.empty() ? "process" : "seat";
        object["sandbox"] = sandbox;
    }
    object["plan"] = plan;
    return object;
}

QJsonObject planObject(const RunSettings &settings) {
    QJsonObject plan;
    QJsonArray players;
    for (const RunSettings::Player &player : settings.players)
        players.append(QJsonObject{{"player", QString::fromStdString(player.name)},
                                   {"command", QString::fromStdString(player.command)}});
    plan["players"] = players;
    plan["games"] = settings.gamesPerPair;
    // With map files the plan carries their names and digests and leaves the seed out, though
    // settingsObject still records it. The loop below needs mapSha256 to be at least as long as
    // maps.
    if (settings.maps.empty()) {
        plan["seed"] = static_cast<double>(settings.seed);
    } else {
        QJsonArray maps;
        for (std::size_t i = 0; i < settings.maps.size(); ++i)
            maps.append(QJsonObject{{"file", QString::fromStdString(settings.maps[i])},
                                    {"sha256", QString::fromStdString(settings.mapSha256[i])}});
        plan["maps"] = maps;
    }
    // The standard error kept, the jobs and the records change nothing in
    // a game.
    QJsonObject play{{"start_limit_ms", settings.limits.startLimitMs},
                     {"move_limit_ms", settings.limits.moveLimitMs}};
    if (settings.sandbox)
        play["sandbox"] = sandboxObject(settings.limits);
    // A seat's space and the programs' environment: only when they are not
    // the defaults, so that the games of runs made before they could be set
    // stay the same games.
    if (settings.limits.diskMiB != ProgramLimits().diskMiB)
        play["disk_limit_mib"] = static_cast<double>(settings.limits.diskMiB);
    // An array, so the order of the names is part of the plan; the digests below are keyed by name
    // and do not depend on order.
    if (!settings.environment.empty())
        play["env"] = environmentNames(settings);
    // A value given on the command line is part of the games, as an
    // argument of a program's is; its digest tells two values apart
    // without showing them. A value passed on from the arena's
    // environment is the machine's, and only its name counts.
    if (!settings.environmentDigests.empty()) {
        QJsonObject digests;
        for (const auto &[name, digest] : settings.environmentDigests)
            digests[QString::fromStdString(name)] = QString::fromStdString(digest);
        play["env_sha256"] = digests;
    }
    plan["play"] = play;
    // Without an SPRT the key is absent rather than null.
    if (settings.sprt) {
        const SprtSettings &sprt = *settings.sprt;
        plan["sprt"] = QJsonObject{
            {"elo0", sprt.elo0}, {"elo1", sprt.elo1}, {"alpha", sprt.alpha}, {"beta", sprt.beta}};
    }
    // Index before count, as in "2/4"; the default settings give "1/1".
    plan["shard"] = QString::fromStdString(std::to_string(settings.shardIndex) + "/" +
                                           std::to_string(settings.shardCount));
    return plan;
}

}  // namespace arena
