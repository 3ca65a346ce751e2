#include "plan_check.h"

#include "game_identity.h"
#include "merge.h"
#include "schedule.h"

#include <QString>

#include <map>
#include <set>
#include <unordered_set>

namespace arena {

namespace {

// The runs of one plan, whatever their shards.
struct PlanRuns {
    QJsonObject plan;                           // without the shard
    std::map<int, std::set<int>> shards;        // shard count N -> the indices K of summaries read
    std::set<std::pair<int, int>> interrupted;  // (K, N) of interrupted runs
    bool decided = false;                       // an SPRT of the plan reached its decision
    QJsonObject sprt;
};

std::pair<int, int> shardOf(const QJsonObject &plan) {
    const std::string text = plan["shard"].toString().toStdString();
    const std::size_t slash = text.find('/');
    try {
        if (slash != std::string::npos)
            return {std::stoi(text.substr(0, slash)), std::stoi(text.substr(slash + 1))};
    } catch (const std::exception &) {
    }
    return {1, 1};
}

std::string names(const QJsonObject &plan) {
    std::string text;
    for (const QJsonValue &player : plan["players"].toArray())
        text += (text.empty() ? "" : ", ") + player["player"].toString().toStdString();
    return text;
}

std::string number(const QJsonValue &value) {
    return QString::number(value.toDouble(), 'g', 12).toStdString();
}

// How two plans differ, in words.
std::string difference(const QJsonObject &a, const QJsonObject &b) {
    std::vector<std::string> parts;
    if (a["players"] != b["players"])
        parts.push_back("players (" + names(a) + "; " + names(b) + ")");
    if (a["games"] != b["games"])
        parts.push_back("games per pair (" + number(a["games"]) + " and " + number(b["games"]) +
                        ")");
    if (a["seed"] != b["seed"] || a["maps"] != b["maps"])
        parts.push_back("maps (seeds or map files)");
    if (a["play"] != b["play"])
        parts.push_back("limits or sandbox");
    if (a["sprt"] != b["sprt"])
        parts.push_back("SPRT");
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i)
        text += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
    return text.empty() ? "their plans" : text;
}

// A merge counts players by name: one name must be one program.
std::string clashingNames(const std::vector<PlanRuns> &plans) {
    std::map<QString, QString> commands;
    for (const PlanRuns &runs : plans)
        for (const QJsonValue &player : runs.plan["players"].toArray()) {
            const QString name = player["player"].toString();
            const QString command = player["command"].toString();
            const auto [entry, added] = commands.try_emplace(name, command);
            if (!added && entry->second != command)
                return "player '" + name.toStdString() + "' has two commands in the plans read ('" +
                       entry->second.toStdString() + "' and '" + command.toStdString() +
                       "'); give the two programs names of their own";
        }
    return std::string();
}

// The games of one plan that the merge lacks, per shard of the shard count
// its runs were given, in words; empty when none is missing.
std::string missingOf(const PlanRuns &runs, long long missing, long long whole,
                      const std::map<int, std::pair<long long, long long>> &perShard, int count) {
    std::string text =
        std::to_string(missing) + " of " + std::to_string(whole) + " planned games are missing";
    if (count == 1)
        return text + (runs.interrupted.empty() ? "" : " (the run was interrupted)");
    text += ":";
    bool first = true;
    for (const auto &[index, tally] : perShard) {
        if (tally.first == 0)
            continue;
        const auto read = runs.shards.find(count);
        const bool summarised = read != runs.shards.end() && read->second.count(index) != 0;
        text += std::string(first ? " " : ", ") + "shard " + std::to_string(index) + "/" +
                std::to_string(count) + " (" + std::to_string(tally.first) + " of " +
                std::to_string(tally.second) +
                (runs.interrupted.count({index, count}) ? ", interrupted"
                 : summarised                           ? ""
                                                        : ", no summary read") +
                ")";
        first = false;
    }
    return text;
}

}  // namespace

PlanCheck checkPlans(const ResultsMerge &merge, bool combine) {
    PlanCheck check;
    std::vector<PlanRuns> plans;
    for (const RunRecord &run : merge.runs()) {
        // An earlier arena did not record its plan; its games are known by
        // what their lines hold.
        if (run.plan.isEmpty())
            continue;
        QJsonObject plan = run.plan;
        plan.remove("shard");
        auto found = std::find_if(plans.begin(), plans.end(),
                                  [&](const PlanRuns &runs) { return runs.plan == plan; });
        if (found == plans.end()) {
            plans.push_back(PlanRuns{plan, {}, {}, false, {}});
            found = plans.end() - 1;
        }
        const auto [index, count] = shardOf(run.plan);
        found->shards[count].insert(index);
        if (run.interrupted)
            found->interrupted.insert({index, count});
        if (!run.sprt.isEmpty()) {
            found->sprt = run.sprt;
            found->decided = found->decided || run.sprt["decision"].toString() != "none";
        }
    }
    for (const PlanRuns &runs : plans)
        check.plans.append(runs.plan);

    if (plans.empty()) {
        check.planned = merge.standings().games();
        check.missing.push_back(
            "no summary read says which games its run planned (the runs did not finish, or an "
            "earlier arena wrote them)");
        return check;
    }
    if (plans.size() > 1 && !combine) {
        check.refusal = "the files hold games of " + std::to_string(plans.size()) +
                        " different plans, which differ in " +
                        difference(plans[0].plan, plans[1].plan) +
                        "; give --combine to count the distinct games of all of them once";
        return check;
    }
    if (combine) {
        check.refusal = clashingNames(plans);
        if (!check.refusal.empty())
            return check;
    }

    std::unordered_set<GameKey, GameKeyHash> planned;
    for (const PlanRuns &runs : plans) {
        std::string problem;
        const std::optional<GameIdentities> identities =
            GameIdentities::fromPlan(runs.plan, &problem);
        if (!identities) {
            check.refusal = "a summary's plan cannot be read: " + problem;
            return check;
        }
        const int count = runs.shards.size() == 1 ? runs.shards.begin()->first : 1;
        const Schedule schedule(identities->players(), runs.plan["games"].toInt() / 2);
        std::map<int, std::pair<long long, long long>> perShard;  // missing, planned
        long long missing = 0;
        for (long long position = 0; position < schedule.size(); ++position) {
            const ScheduledGame game = schedule.at(position);
            const GameKey key = identities->gameKey(game.map, game.seats[0], game.seats[1]);
            const bool present = merge.has(key);
            std::string where;
            if (present &&
                !merge.shows(key,
                             faceDigest(identities->face(game.map, game.seats[0], game.seats[1])),
                             &where)) {
                check.refusal = where +
                                ": the game line's map or players are not those of its id (a "
                                "line edited by hand?); mend or remove it";
                return check;
            }
            auto &tally = perShard[game.index % count + 1];
            ++tally.second;
            // A decided SPRT planned the games it played.
            if (present || !runs.decided)
                planned.insert(key);
            if (!present && !runs.decided) {
                ++tally.first;
                ++missing;
            }
        }
        if (missing > 0) {
            check.missing.push_back(
                (plans.size() > 1 ? "plan of " + names(runs.plan) + ": " : std::string()) +
                missingOf(runs, missing, schedule.size(), perShard, count));
            check.interrupted = check.interrupted || !runs.interrupted.empty();
        }
    }

    long long outside = 0;
    std::string firstOutside;
    merge.forEachGame([&](const GameKey &key, const std::string &place) {
        if (planned.count(key))
            return;
        if (outside++ == 0 || place < firstOutside)
            firstOutside = place;
    });
    if (outside > 0 && !combine) {
        check.refusal = firstOutside + ": a game of none of the plans that the summaries read " +
                        "record (" + std::to_string(outside) +
                        (outside == 1 ? " such game" : " such games") +
                        "; was its run given other players, maps, games or limits?); give "
                        "--combine to count the distinct games of all runs once";
        return check;
    }
    check.planned = static_cast<long long>(planned.size()) + outside;
    if (plans.size() == 1 && !plans[0].sprt.isEmpty())
        check.sprt = plans[0].sprt;
    return check;
}

}  // namespace arena
