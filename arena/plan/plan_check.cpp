#include "arena/plan/plan_check.h"

#include "arena/plan/game_identities.h"
#include "arena/plan/run_plan.h"
#include "arena/plan/schedule.h"
#include "arena/results/merge.h"

#include <QString>

#include <algorithm>
#include <map>
#include <set>
#include <unordered_set>

namespace arena {

namespace {

using KeySet = std::unordered_set<GameKey, GameKeyHash>;

// The runs of one plan, whatever their shards.
struct PlanRuns {
    RunPlan plan;                               // without its shard
    std::map<int, std::set<int>> shards;        // shard count N -> the indices K of summaries read
    std::set<std::pair<int, int>> interrupted;  // (K, N) of interrupted runs
    bool decided = false;                       // an SPRT of the plan reached its decision
    QJsonObject sprt;
};

std::string names(const RunPlan &plan) {
    std::string text;
    for (const RunPlan::Player &player : plan.players)
        text += (text.empty() ? "" : ", ") + player.name;
    return text;
}

bool samePlayers(const RunPlan &a, const RunPlan &b) {
    return std::equal(a.players.begin(), a.players.end(), b.players.begin(), b.players.end(),
                      [](const RunPlan::Player &x, const RunPlan::Player &y) {
                          return x.name == y.name && x.command == y.command;
                      });
}

bool sameMaps(const RunPlan &a, const RunPlan &b) {
    // A plan of map files records no seed.
    if (a.maps.empty() || b.maps.empty())
        return a.maps.empty() && b.maps.empty() && a.seed == b.seed;
    return std::equal(a.maps.begin(), a.maps.end(), b.maps.begin(), b.maps.end(),
                      [](const RunPlan::MapFile &x, const RunPlan::MapFile &y) {
                          return x.file == y.file && x.sha256 == y.sha256;
                      });
}

bool sameSprt(const RunPlan &a, const RunPlan &b) {
    if (!a.sprt || !b.sprt)
        return !a.sprt && !b.sprt;
    return a.sprt->elo0 == b.sprt->elo0 && a.sprt->elo1 == b.sprt->elo1 &&
           a.sprt->alpha == b.sprt->alpha && a.sprt->beta == b.sprt->beta;
}

// How two plans differ, in words.
std::string difference(const RunPlan &a, const RunPlan &b) {
    std::vector<std::string> parts;
    if (!samePlayers(a, b))
        parts.push_back("players (" + names(a) + "; " + names(b) + ")");
    if (a.gamesPerPair != b.gamesPerPair)
        parts.push_back("games per pair (" + std::to_string(a.gamesPerPair) + " and " +
                        std::to_string(b.gamesPerPair) + ")");
    if (!sameMaps(a, b))
        parts.push_back("maps (seeds or map files)");
    if (playObject(a) != playObject(b))
        parts.push_back("limits or sandbox");
    if (!sameSprt(a, b))
        parts.push_back("SPRT");
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i)
        text += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
    return text.empty() ? "their plans" : text;
}

// 1. The runs of each plan that the summaries record, by plan. An earlier
// arena did not record its plan: its games are known by what their lines
// hold. Empty, with `refusal` saying why, when a plan cannot be read.
std::vector<PlanRuns> runsByPlan(const ResultsMerge &merge, std::string *refusal) {
    std::vector<PlanRuns> plans;
    for (const RunRecord &run : merge.runs()) {
        std::string problem;
        std::optional<RunPlan> plan = planOfSettings(run.settings, &problem);
        if (!plan && !problem.empty()) {
            *refusal = run.place + ": a summary's plan cannot be read: " + problem;
            return {};
        }
        if (!plan)
            continue;
        const Shard shard = plan->shard.value_or(Shard());
        plan->shard.reset();
        auto found = std::find_if(plans.begin(), plans.end(),
                                  [&](const PlanRuns &runs) { return samePlan(runs.plan, *plan); });
        if (found == plans.end()) {
            plans.push_back(PlanRuns{*plan, {}, {}, false, {}});
            found = plans.end() - 1;
        }
        found->shards[shard.count].insert(shard.index);
        if (run.interrupted)
            found->interrupted.insert({shard.index, shard.count});
        if (!run.sprt.isEmpty()) {
            found->sprt = run.sprt;
            found->decided = found->decided || run.sprt["decision"].toString() != "none";
        }
    }
    return plans;
}

// 2. Why the games of `plans` cannot be merged together; empty when they
// can. A merge counts players by name: with `combine`, one name must be
// one program.
std::string mixRefusal(const std::vector<PlanRuns> &plans, bool combine) {
    if (plans.size() > 1 && !combine)
        return "the files hold games of " + std::to_string(plans.size()) +
               " different plans, which differ in " + difference(plans[0].plan, plans[1].plan) +
               "; give --combine to count the distinct games of all of them once";
    if (!combine)
        return std::string();
    std::map<std::string, std::string> commands;
    for (const PlanRuns &runs : plans)
        for (const RunPlan::Player &player : runs.plan.players) {
            const auto [entry, added] = commands.try_emplace(player.name, player.command);
            if (!added && entry->second != player.command)
                return "player '" + player.name + "' has two commands in the plans read ('" +
                       entry->second + "' and '" + player.command +
                       "'); give the two programs names of their own";
        }
    return std::string();
}

// The games of one plan that the merge lacks, per shard of the shard count
// its runs were given, in words.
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
        text += std::string(first ? " " : ", ") + "shard " + shardText({index, count}) + " (" +
                std::to_string(tally.first) + " of " + std::to_string(tally.second) +
                (runs.interrupted.count({index, count}) ? ", interrupted"
                 : summarised                           ? ""
                                                        : ", no summary read") +
                ")";
        first = false;
    }
    return text;
}

// 3. Walks the games of one plan: each game read must show what its id
// stands for, and those the merge lacks are told per shard in
// `check.missing`. Adds to `planned` the keys of the games the plan planned
// (of a decided SPRT, those it played). False, with `check.refusal` set,
// for a line that is not its game's.
bool walkPlan(const PlanRuns &runs, const ResultsMerge &merge, bool several, KeySet &planned,
              PlanCheck &check) {
    const GameIdentities identities(runs.plan);
    const int count = runs.shards.size() == 1 ? runs.shards.begin()->first : 1;
    const Schedule schedule(identities.players(), runs.plan.gamesPerPair / 2);
    std::map<int, std::pair<long long, long long>> perShard;  // missing, planned
    long long missing = 0;
    for (long long position = 0; position < schedule.size(); ++position) {
        const ScheduledGame game = schedule.at(position);
        const GameKey key = identities.gameKey(game.map, game.seats[0], game.seats[1]);
        const bool present = merge.has(key);
        std::string where;
        if (present &&
            !merge.shows(key, faceDigest(identities.face(game.map, game.seats[0], game.seats[1])),
                         &where)) {
            check.refusal = where +
                            ": the game line's map or players are not those of its id (a line "
                            "edited by hand?); mend or remove it";
            return false;
        }
        auto &tally = perShard[game.index % count + 1];
        ++tally.second;
        if (present || !runs.decided)
            planned.insert(key);
        if (!present && !runs.decided) {
            ++tally.first;
            ++missing;
        }
    }
    if (missing > 0) {
        check.missing.push_back((several ? "plan of " + names(runs.plan) + ": " : std::string()) +
                                missingOf(runs, missing, schedule.size(), perShard, count));
        check.interrupted = check.interrupted || !runs.interrupted.empty();
    }
    return true;
}

// 4. The games read that no plan planned: refused without `combine`,
// counted once each with it. False, with `check.refusal` set, when refused.
bool countOutside(const ResultsMerge &merge, const KeySet &planned, bool combine,
                  PlanCheck &check) {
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
        return false;
    }
    check.planned = static_cast<long long>(planned.size()) + outside;
    return true;
}

}  // namespace

PlanCheck checkPlans(const ResultsMerge &merge, bool combine) {
    PlanCheck check;
    const std::vector<PlanRuns> plans = runsByPlan(merge, &check.refusal);
    if (!check.refusal.empty())
        return check;
    for (const PlanRuns &runs : plans)
        check.plans.append(planObject(runs.plan));
    if (plans.empty()) {
        check.planned = merge.standings().games();
        check.missing.push_back(
            "no summary read says which games its run planned (the runs did not finish, or an "
            "earlier arena wrote them)");
        return check;
    }
    check.refusal = mixRefusal(plans, combine);
    if (!check.refusal.empty())
        return check;
    KeySet planned;
    for (const PlanRuns &runs : plans)
        if (!walkPlan(runs, merge, plans.size() > 1, planned, check))
            return check;
    if (!countOutside(merge, planned, combine, check))
        return check;
    if (plans.size() == 1 && !plans[0].sprt.isEmpty())
        check.sprt = plans[0].sprt;
    return check;
}

std::optional<QJsonObject> sharedSettings(const std::vector<RunRecord> &runs) {
    std::optional<QJsonObject> shared;
    for (const RunRecord &run : runs) {
        QJsonObject own = run.settings;
        own.remove("shard");
        own.remove("jobs");
        if (own.contains("plan")) {
            QJsonObject plan = own["plan"].toObject();
            plan.remove("shard");
            own["plan"] = plan;
        }
        if (!shared)
            shared = own;
        else if (own != *shared)
            return std::nullopt;
    }
    return shared;
}

}  // namespace arena
